// GO on the main dialog, against the emulated chip: the three ways a job
// ends, the progress windows over the disabled dialog, and a stop signal in
// the middle of a pass.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <csignal>
#include <string>

#include "device/device_operations.h"
#include "job/stop_signals.h"
#include "tests/app/dialog_bench.h"

namespace vestra {
namespace {

using testing::DialogBench;
using testing::Fixture;
using testing::ModalAnswer;
using testing::ProgressWatch;

constexpr std::uint8_t kLinesIdle = 0x0F;
constexpr int kCancelAfterWords = 100;

void ExpectLinesIdle(DialogBench& b) {
  EXPECT_EQ(b.state.lineShadow.value, kLinesIdle);
  EXPECT_EQ(b.adapter.DataRegister(), kLinesIdle);
  EXPECT_EQ(b.adapter.Chip()->CurrentMode(), EmulatedPic16F84::Mode::Off);
}

void ExpectChipHoldsTheImage(DialogBench& b) {
  for (std::uint32_t address = 0; address < kProgramWords; ++address) {
    ASSERT_EQ(b.adapter.Chip()->ProgramWord(address), b.state.programImage[address]) << address;
  }
}

// Clicks the progress window's Cancel once, in the pass with `status`, when
// it has done `words` words.
ProgressWatch::Step CancelIn(const char* status, int words, bool& clicked) {
  return [status, words, &clicked](ProgressDialog& window) {
    if (!clicked && window.Bar().value() >= words &&
        testing::ControlText(window, ProgressDialog::kStatusLineId) == QString::fromUtf8(status)) {
      clicked = true;
      testing::ClickControl(window, ProgressDialog::kCancelId);
    }
  };
}

TEST(DialogJobTest, ACompletedJobProgramsTheChipAndShowsNoMessage) {
  DialogBench b;
  b.Show();
  ProgressWatch watch(b.dialog);
  b.RunJob();

  ExpectChipHoldsTheImage(b);
  EXPECT_NE(b.state.programImage[0], kBlankWord) << "the fixture must hold a program";
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);  // XT, watchdog on
  ExpectLinesIdle(b);
  EXPECT_EQ(watch.opened, 2);
  EXPECT_EQ(watch.statusTexts, (std::vector<std::string>{kProgrammingStatus, kVerifyStatus}));
  EXPECT_FALSE(watch.mainEnabledWhileOpen);
  EXPECT_TRUE(b.dialog.isEnabled());
  EXPECT_TRUE(b.dialog.isVisible()) << "the dialog stays open for the next job";
  EXPECT_FALSE(b.dialog.JobRunning());
}

TEST(DialogJobTest, ACancelConfirmedInAPassSkipsTheLaterPassesWithoutAMessage) {
  struct Case {
    const char* name;
    int modeButton;
    const char* pass;
    int windows;
  };
  const Case cases[] = {
      {"the programming pass", ProgrammerDialog::kProgrammingId, kProgrammingStatus, 1},
      {"the verify pass of PROGRAMMING", ProgrammerDialog::kProgrammingId, kVerifyStatus, 2},
      {"a VERIFY job", ProgrammerDialog::kVerifyId, kVerifyStatus, 1},
      {"the blank check of ERASE", ProgrammerDialog::kEraseId, kVerifyStatus, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b;
    b.Show();
    const bool programmedFirst = c.modeButton != ProgrammerDialog::kProgrammingId;
    if (programmedFirst) {
      b.RunJob();  // something for VERIFY to pass on, and for ERASE to erase
    }
    const std::uint32_t configBefore = b.adapter.Chip()->ConfigWord();

    bool clicked = false;
    ProgressWatch watch(b.dialog, CancelIn(c.pass, kCancelAfterWords, clicked));
    ModalAnswer yes(QMessageBox::Yes);
    b.RunJob(c.modeButton);

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(yes.Answered());
    EXPECT_EQ(yes.Text().toStdString(), kCancelQuestion);
    EXPECT_EQ(yes.Title(), QStringLiteral("vestra"));
    EXPECT_EQ(yes.Buttons(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(yes.Icon(), QMessageBox::Warning);
    EXPECT_EQ(b.dialog.cancelFlag, 1);
    EXPECT_EQ(watch.opened, c.windows);
    ExpectLinesIdle(b);
    EXPECT_TRUE(b.dialog.isEnabled());
    if (c.modeButton == ProgrammerDialog::kEraseId) {
      // The erase sequence itself ran before the blank check was cancelled.
      EXPECT_EQ(b.adapter.Chip()->ProgramWord(0), kBlankWord);
      EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
    } else {
      EXPECT_EQ(b.adapter.Chip()->ConfigWord(), configBefore) << "no configuration pass";
    }
  }
}

TEST(DialogJobTest, CancelAnsweredNoGoesOn) {
  DialogBench b;
  b.Show();
  bool clicked = false;
  ProgressWatch watch(b.dialog, CancelIn(kProgrammingStatus, kCancelAfterWords, clicked));
  ModalAnswer no(QMessageBox::No);
  b.RunJob();
  EXPECT_TRUE(no.Answered());
  EXPECT_EQ(b.dialog.cancelFlag, 0);
  EXPECT_EQ(watch.opened, 2);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), 0x3FFDu);
}

TEST(DialogJobTest, AFailureIsShownInAPlainBoxOverTheEnabledDialog) {
  SimulatedAdapterOptions stuckCell;
  stuckCell.chip.stuckCells = {{5, 0x0000}};
  struct Case {
    const char* name;
    SimulatedAdapterOptions options;
    std::string fileName;
    const char* message;
    const char* detail;  // the box's informative text, under the message
    int windows;
  };
  const Case cases[] = {
      {"a file that does not open",
       {},
       "/nonexistent/program.hex",
       "The file was not opened ",
       "",
       0},
      {"a cell that will not program", stuckCell, Fixture("program_inh8m.hex"),
       "Verify failed during programming", "at 0x0005: expected 0x0186, read 0x0000", 1},
      {"no adapter", SimulatedAdapterOptions::NoAdapter(true), Fixture("program_inh8m.hex"),
       "Hardware fault.  Check power, connections and port used.",
       "first reading, data line released: status bit 6 is 1 where it should be 0\n"
       "The status line stays high: no adapter on this port, no power on it, or something "
       "holds the chip's data line (RB7) low.",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogBench b(c.options);
    b.dialog.Fields().fileName = c.fileName;
    b.Show();
    ProgressWatch watch(b.dialog);
    bool enabledUnderTheBox = false;
    bool progressOpenUnderTheBox = true;
    ModalAnswer ok([&](QWidget& box) {
      enabledUnderTheBox = b.dialog.isEnabled();
      progressOpenUnderTheBox = false;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ProgressDialog*>(widget);
        progressOpenUnderTheBox = progressOpenUnderTheBox || (window && window->isVisible());
      }
      EXPECT_EQ(box.parentWidget(), &b.dialog) << "owned by the main dialog";
      testing::Click(*static_cast<QMessageBox&>(box).button(QMessageBox::Ok));
    });
    b.RunJob();

    EXPECT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text().toStdString(), c.message);
    EXPECT_EQ(ok.InformativeText().toStdString(), c.detail);
    if (*c.detail != '\0') {
      EXPECT_EQ(ok.InformativeFormat(), Qt::PlainText);
    }
    EXPECT_EQ(ok.Title(), QStringLiteral("vestra"));
    EXPECT_EQ(ok.Buttons(), QMessageBox::Ok);
    EXPECT_EQ(ok.Icon(), QMessageBox::NoIcon);
    EXPECT_TRUE(enabledUnderTheBox);
    EXPECT_FALSE(progressOpenUnderTheBox);
    EXPECT_FALSE(watch.mainEnabledWhileOpen);
    EXPECT_EQ(watch.opened, c.windows);
    EXPECT_TRUE(b.dialog.isEnabled());
    EXPECT_TRUE(b.dialog.isVisible());
  }
}

// The chip must leave programming mode before the process ends: the port
// keeps its last value when a process dies.
TEST(DialogStopTest, AStopDuringAPassEndsTheJobSafelyThenTheDialog) {
  StopSignals stop;
  ASSERT_GE(stop.Descriptor(), 0);
  DialogBench b({}, &stop);
  b.Show();
  bool raised = false;
  ProgressWatch watch(b.dialog, [&](ProgressDialog& window) {
    if (!raised && window.Bar().value() >= kCancelAfterWords) {
      raised = true;
      std::raise(SIGTERM);
    }
  });
  b.RunJob();  // nobody answers anything: an unexpected box fails the test

  EXPECT_TRUE(raised);
  EXPECT_EQ(b.dialog.cancelFlag, 1);
  EXPECT_EQ(watch.opened, 1);
  ExpectLinesIdle(b);
  EXPECT_EQ(b.adapter.Chip()->ConfigWord(), kBlankWord);
  EXPECT_FALSE(b.dialog.isVisible());
  EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
}

TEST(DialogStopTest, AStopWhileTheCancelQuestionIsOpenAnswersIt) {
  StopSignals stop;
  DialogBench b({}, &stop);
  b.Show();
  bool clicked = false;
  ProgressWatch watch(b.dialog, CancelIn(kProgrammingStatus, kCancelAfterWords, clicked));
  // The box is closed by the stop, not by the answer.
  ModalAnswer signal([](QWidget& /*question*/) { std::raise(SIGTERM); });
  b.RunJob();

  EXPECT_TRUE(signal.Answered());
  EXPECT_EQ(b.dialog.cancelFlag, 1);
  EXPECT_EQ(watch.opened, 1);
  ExpectLinesIdle(b);
  EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
}

TEST(DialogStopTest, AFailureAfterAStopGoesToStandardError) {
  StopSignals stop;
  DialogBench b(SimulatedAdapterOptions::NoAdapter(false), &stop);
  b.Show();
  std::raise(SIGTERM);  // taken by the job before any event is handled
  ::testing::internal::CaptureStderr();
  b.RunJob();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("vestra: Hardware fault.  Check power, connections and port used.\n"
                        "second reading, data line pulled low by D0"),
            std::string::npos)
      << errors;
  EXPECT_EQ(b.dialog.result(), ProgrammerDialog::kCancelResult);
  EXPECT_FALSE(b.dialog.isVisible());
}

TEST(DialogStopTest, AStopWithoutAJobEndsTheDialogAsExitDoes) {
  StopSignals stop;
  DialogBench b({}, &stop);
  QTimer::singleShot(0, [] { std::raise(SIGINT); });
  EXPECT_EQ(b.dialog.exec(), ProgrammerDialog::kCancelResult);
  EXPECT_EQ(b.dialog.Fields().oscillator, 1);
}

}  // namespace
}  // namespace vestra
