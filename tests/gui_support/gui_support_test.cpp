// The harness's own promises: a modal box is answered from inside its loop,
// and a box that never comes, or that nobody answers, fails the test instead of
// hanging it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include <chrono>

#include "tests/gui_support/gui_test.h"

namespace vestra::testing {
namespace {

using std::chrono::milliseconds;

int AskQuestion() {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("vestra"),
                  QStringLiteral("Are you sure you want to Cancel?"),
                  QMessageBox::Yes | QMessageBox::No);
  return box.exec();
}

TEST(ModalAnswerTest, PressesTheButtonAndRecordsWhatTheBoxShowed) {
  for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
    ModalAnswer answer(button);
    EXPECT_EQ(AskQuestion(), button);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Title(), QStringLiteral("vestra"));
    EXPECT_EQ(answer.Text(), QStringLiteral("Are you sure you want to Cancel?"));
    EXPECT_EQ(answer.Buttons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer.Icon(), QMessageBox::Warning);
  }
}

TEST(ModalAnswerTest, RunsAnyAnswerOnAModalDialog) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("About Vestra"));
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  ModalAnswer clickOk([](QWidget& modal) {
    auto* button = modal.findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    Click(*button);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(clickOk.Text(), QStringLiteral("About Vestra"));
}

TEST(ModalAnswerTest, ABoxThatNeverComesFailsTheTest) {
  EXPECT_NONFATAL_FAILURE({ ModalAnswer answer(QMessageBox::Yes, milliseconds(20)); },
                          "never came");
  EXPECT_NONFATAL_FAILURE(
      {
        ModalAnswer answer(QMessageBox::Yes, milliseconds(20));
        WaitUntil([] { return false; }, milliseconds(100));
      },
      "no modal box came within 20 ms");
}

TEST(ModalAnswerTest, ABoxWithoutTheButtonFailsAndIsClosed) {
  EXPECT_NONFATAL_FAILURE(
      {
        ModalAnswer answer(QMessageBox::Retry);
        QMessageBox::information(nullptr, QStringLiteral("vestra"), QStringLiteral("Done"));
      },
      "with the button to press");
}

TEST(UnansweredModalGuardTest, ClosesABoxThatNobodyAnswers) {
  EXPECT_NONFATAL_FAILURE(
      {
        const UnansweredModalGuard guard(milliseconds(200));
        QMessageBox::critical(nullptr, QStringLiteral("vestra"), QStringLiteral("Verify failed"));
      },
      "Verify failed");
}

}  // namespace
}  // namespace vestra::testing
