#include "progress/progress_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "base/failure_message.h"
#include "device/operator_interface.h"
#include "progress/dialog_units.h"
#include "progress/static_text.h"
#include "tests/gui_support/gui_test.h"

namespace vestra {
namespace {

using testing::Click;
using testing::CloseBox;
using testing::Control;
using testing::ControlGeometry;
using testing::ControlText;
using testing::PressKey;

constexpr int kCancel = ProgressDialog::kCancelId;
constexpr int kBar = ProgressDialog::kBarId;
constexpr int kPercent = ProgressDialog::kPercentLabelId;
constexpr int kStatus = ProgressDialog::kStatusLineId;

// Counts the times a widget is enabled or disabled.
class EnableCounter : public QObject {
 public:
  explicit EnableCounter(QWidget& widget) { widget.installEventFilter(this); }
  int changes = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      ++changes;
    }
    return false;
  }
};

// The application's main window, shown where the tests can find it again.
class ProgressDialogTest : public ::testing::Test {
 protected:
  ProgressDialogTest() {
    mainWindow.setWindowTitle(QStringLiteral("Vestra"));
    mainWindow.setGeometry(100, 80, 400, 300);
    mainWindow.show();
  }

  QString Percent(const ProgressDialog& dialog) { return ControlText(dialog, kPercent); }

  QWidget mainWindow;
};

TEST_F(ProgressDialogTest, DoesNothingWithoutAWindowButKeepsRangeAndStep) {
  ProgressDialog dialog(&mainWindow);
  EXPECT_EQ(dialog.CaptionTextId(), 104u);
  EXPECT_EQ(ProgressDialog(nullptr, 7).CaptionTextId(), 7u);
  EXPECT_FALSE(dialog.IsWindowOpen());

  dialog.SetStatusText("\t\tPROGRAMMING");
  EXPECT_EQ(dialog.SetBarStep(3), 10);
  dialog.SetBarRange(0, 1024);
  dialog.reject();
  EXPECT_EQ(dialog.TakeCancelRequest(), 0);
  EXPECT_EQ(dialog.StepProgress(), 0);
  dialog.RefreshPercentLabel(512);
  dialog.Close();

  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(ControlText(dialog, kStatus), QString());
  EXPECT_EQ(Percent(dialog), QStringLiteral(" 0 %"));
  EXPECT_EQ(dialog.Lower(), 0);
  EXPECT_EQ(dialog.Upper(), 1024);
  EXPECT_EQ(dialog.Step(), 3);

  ASSERT_TRUE(dialog.Open());
  EXPECT_EQ(dialog.TakeCancelRequest(), 0);  // the Cancel without a window was not kept
}

TEST_F(ProgressDialogTest, OpensFromTheTemplateOverItsDisabledOwner) {
  ProgressDialog dialog(&mainWindow);
  ASSERT_TRUE(dialog.Open());

  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.isModal());
  EXPECT_EQ(dialog.windowTitle(), QString());  // there is no text 104
  EXPECT_EQ(ControlText(dialog, kCancel), QStringLiteral("Cancel"));
  EXPECT_EQ(ControlText(dialog, kStatus), QString());
  EXPECT_EQ(Percent(dialog), QStringLiteral(" 0 %"));
  EXPECT_EQ(dialog.focusWidget(), Control(dialog, kCancel));
  EXPECT_TRUE(qobject_cast<QPushButton*>(Control(dialog, kCancel))->isDefault());
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_TRUE(dialog.OwnerDisabled());
  ASSERT_NE(dialog.windowHandle(), nullptr);
  EXPECT_EQ(dialog.windowHandle()->transientParent(), mainWindow.windowHandle());

  // Template 105 in the dialog font's units: client area and controls.
  const DialogUnits units(dialog.font());
  EXPECT_EQ(dialog.size(), units.ToPixels(QSize(186, 79)));
  EXPECT_EQ(ControlGeometry(dialog, kCancel), units.ToPixels(QRect(67, 58, 50, 14)));
  EXPECT_EQ(ControlGeometry(dialog, kBar), units.ToPixels(QRect(15, 34, 154, 13)));
  // The percent label may only grow to the right, to keep "100%" whole.
  const QRect percent = ControlGeometry(dialog, kPercent);
  const QRect percentTemplate = units.ToPixels(QRect(85, 23, 18, 8));
  EXPECT_EQ(percent.topLeft(), percentTemplate.topLeft());
  EXPECT_EQ(percent.height(), percentTemplate.height());
  EXPECT_GE(percent.width(), percentTemplate.width());
  EXPECT_GE(percent.width(), static_cast<const StaticText*>(Control(dialog, kPercent))
                                 ->SingleLineWidth(QStringLiteral("100%")));
  EXPECT_EQ(ControlGeometry(dialog, kStatus), units.ToPixels(QRect(13, 7, 158, 8)));

  // Centred over the owner.
  const QPoint ownerCentre = mainWindow.frameGeometry().center();
  const QPoint centre = dialog.frameGeometry().center();
  EXPECT_LE((centre - ownerCentre).manhattanLength(), 2);
}

TEST_F(ProgressDialogTest, WithoutAnOwnerItIsCentredOnTheWorkArea) {
  ProgressDialog dialog;
  ASSERT_TRUE(dialog.Open());
  EXPECT_FALSE(dialog.OwnerDisabled());
  EXPECT_TRUE(mainWindow.isEnabled());
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((dialog.frameGeometry().center() - work.center()).manhattanLength(), 2);
}

// The word loops' own sequence, through the interface the device code uses.
TEST_F(ProgressDialogTest, ShowsThePercentageOfAThousandAndTwentyFourSteps) {
  ProgressDialog dialog(&mainWindow);
  ProgressWindow& window = dialog;
  window.Open();
  window.SetStatusText("\t\tPROGRAMMING");
  window.SetBarRange(0, 1024);
  window.SetBarStep(1);
  EXPECT_EQ(ControlText(dialog, kStatus), QStringLiteral("\t\tPROGRAMMING"));
  EXPECT_EQ(Percent(dialog), QStringLiteral(" 0 %"));

  for (int step = 1; step <= 1024; ++step) {
    ASSERT_EQ(window.TakeCancelRequest(), 0);
    ASSERT_EQ(window.StepProgress(), step - 1);
    ASSERT_EQ(dialog.Bar().value(), step);
    const QString percent = Percent(dialog);
    if (step <= 10) {
      ASSERT_EQ(percent, QStringLiteral("0%")) << step;
    } else if (step == 11) {
      ASSERT_EQ(percent, QStringLiteral("1%"));
    } else if (step == 1023) {
      ASSERT_EQ(percent, QStringLiteral("99%"));
    } else if (step == 1024) {
      ASSERT_EQ(percent, QStringLiteral("100%"));
    }
  }
  // All of "100%" shows: the '%' is not wrapped out of the label.
  QWidget* percent = Control(dialog, kPercent);
  const QImage full = percent->grab().toImage();
  qobject_cast<QLabel*>(percent)->setText(QStringLiteral("100"));
  EXPECT_NE(percent->grab().toImage(), full);

  window.Close();
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ProgressDialogTest, PercentageTruncatesAndStartsOverPastTheUpperEnd) {
  struct Case {
    std::int32_t lower;
    std::int32_t upper;
    std::int64_t position;
    const char* text;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {0, 100, 0, "0%"},
      {0, 100, 57, "57%"},
      {0, 100, 100, "100%"},
      {0, 100, 101, "1%"},
      {0, 100, 150, "50%"},
      {0, 100, 199, "99%"},
      {0, 100, 200, "0%"},
      {0, 100, -50, "-50%"},
      {1000, 3000, 1999, "49%"},
      {0, 3, 2, "66%"},
      {kMin, kMax, 0, "50%"},  // far beyond 32-bit products
      {0, 65535, std::int64_t{65535} + kMax, "49%"},
  };
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  for (const Case& c : cases) {
    dialog.SetBarRange(c.lower, c.upper);
    dialog.RefreshPercentLabel(c.position);
    EXPECT_EQ(Percent(dialog), QString::fromLatin1(c.text))
        << c.position << " in " << c.lower << ".." << c.upper;
  }
}

TEST_F(ProgressDialogTest, StepsPastTheUpperEndFollowTheLabelRule) {
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  dialog.SetBarRange(0, 100);
  dialog.SetBarStep(150);
  EXPECT_EQ(dialog.StepProgress(), 0);
  EXPECT_EQ(Percent(dialog), QStringLiteral("50%"));
  EXPECT_EQ(dialog.Bar().value(), 50);  // the bar started over
  EXPECT_EQ(dialog.StepProgress(), 50);
  EXPECT_EQ(Percent(dialog), QStringLiteral("0%"));

  dialog.SetBarRange(7, 7);  // an empty range has no percentage
  dialog.StepProgress();
  EXPECT_EQ(Percent(dialog), QStringLiteral("0%"));
}

TEST_F(ProgressDialogTest, RangeAndStepGivenBeforeOpenApplyWhenTheWindowOpens) {
  ProgressDialog dialog(&mainWindow);
  dialog.SetBarRange(200, 1200);
  EXPECT_EQ(dialog.SetBarStep(100), 10);
  dialog.Open();
  EXPECT_EQ(dialog.Bar().minimum(), 200);
  EXPECT_EQ(dialog.Bar().maximum(), 1200);
  EXPECT_EQ(dialog.Bar().value(), 200);
  EXPECT_EQ(dialog.Bar().Step(), 100);
  EXPECT_EQ(dialog.StepProgress(), 200);
  EXPECT_EQ(Percent(dialog), QStringLiteral("10%"));

  // After Open they reach the bar at once; the bar takes the low 16 bits.
  EXPECT_EQ(dialog.SetBarStep(1), 100);
  EXPECT_EQ(dialog.Bar().Step(), 1);
  dialog.SetBarRange(0, 70000);
  EXPECT_EQ(dialog.Bar().maximum(), 70000 - 65536);
  EXPECT_EQ(dialog.Upper(), 70000);
}

TEST_F(ProgressDialogTest, ACancelClickIsReportedOnce) {
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  EXPECT_EQ(dialog.TakeCancelRequest(), 0);
  testing::ClickControl(dialog, kCancel);
  testing::ClickControl(dialog, kCancel);  // two clicks between reads count as one
  EXPECT_EQ(dialog.TakeCancelRequest(), 1);
  EXPECT_EQ(dialog.TakeCancelRequest(), 0);
  testing::ClickControl(dialog, kCancel);
  EXPECT_EQ(dialog.TakeCancelRequest(), 1);
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, EscEnterAndTheCloseBoxRequestCancelAndLeaveTheWindowOpen) {
  const std::pair<const char*, std::function<void(ProgressDialog&)>> ways[] = {
      {"Esc", [](ProgressDialog& d) { PressKey(d, Qt::Key_Escape); }},
      {"Enter", [](ProgressDialog& d) { PressKey(d, Qt::Key_Return); }},
      {"keypad Enter", [](ProgressDialog& d) { PressKey(d, Qt::Key_Enter, Qt::KeypadModifier); }},
      {"close box", [](ProgressDialog& d) { CloseBox(d); }},
      {"reject", [](ProgressDialog& d) { d.reject(); }},
  };
  for (const auto& [name, cancel] : ways) {
    ProgressDialog dialog(&mainWindow);
    dialog.Open();
    cancel(dialog);
    testing::ProcessEvents();
    EXPECT_EQ(dialog.TakeCancelRequest(), 1) << name;
    EXPECT_TRUE(dialog.IsWindowOpen()) << name;
    EXPECT_TRUE(dialog.isVisible()) << name;
    EXPECT_FALSE(mainWindow.isEnabled()) << name;
  }
}

TEST_F(ProgressDialogTest, TheConfirmCommandDoesNothing) {
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  dialog.accept();
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(dialog.TakeCancelRequest(), 0);
  EXPECT_TRUE(dialog.isVisible());
}

// Clicks that arrive while the loop runs wait in the queue until the loop's
// next call pumps it.
TEST_F(ProgressDialogTest, PumpingDeliversWaitingInputAndTimers) {
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  dialog.SetBarRange(0, 1024);
  dialog.SetBarStep(1);
  QWidget* cancel = Control(dialog, kCancel);
  const QPointF centre = QRectF(cancel->rect()).center();
  QCoreApplication::postEvent(
      cancel, new QMouseEvent(QEvent::MouseButtonPress, centre, cancel->mapToGlobal(centre),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      cancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, cancel->mapToGlobal(centre),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  EXPECT_EQ(dialog.TakeCancelRequest(), 1);

  QTimer::singleShot(0, cancel, [cancel] { Click(*cancel); });
  dialog.StepProgress();
  EXPECT_EQ(dialog.TakeCancelRequest(), 1);
}

TEST_F(ProgressDialogTest, CloseGivesTheOwnerItsInputBackOnce) {
  EnableCounter counter(mainWindow);
  {
    ProgressDialog dialog(&mainWindow);
    dialog.Open();
    EXPECT_EQ(counter.changes, 1);
    dialog.Close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_FALSE(dialog.OwnerDisabled());
    dialog.RestoreOwner();
    dialog.Close();
  }
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(counter.changes, 2);

  {
    ProgressDialog dialog(&mainWindow);
    dialog.Open();
  }
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(counter.changes, 4);
}

TEST_F(ProgressDialogTest, AnOwnerThatWasDisabledStaysDisabled) {
  mainWindow.setEnabled(false);
  ProgressDialog dialog(&mainWindow);
  ASSERT_TRUE(dialog.Open());
  EXPECT_FALSE(dialog.OwnerDisabled());
  dialog.Close();
  EXPECT_FALSE(mainWindow.isEnabled());
}

TEST_F(ProgressDialogTest, AGivenOwnerIsTheTopLevelWindowOfTheWidget) {
  QWidget other;
  auto* child = new QPushButton(QStringLiteral("GO"), &other);
  other.show();
  ProgressDialog dialog(&mainWindow);
  dialog.Open(child);
  EXPECT_FALSE(other.isEnabled());
  EXPECT_TRUE(mainWindow.isEnabled());
  dialog.Close();
  EXPECT_TRUE(other.isEnabled());
}

TEST_F(ProgressDialogTest, AFailurePassingThroughTheLoopClosesTheWindow) {
  const auto runLoop = [this] {
    ProgressDialog dialog(&mainWindow);
    dialog.Open();
    dialog.SetBarRange(0, 1024);
    dialog.SetBarStep(1);
    dialog.StepProgress();
    throw FailureMessage("Verify failed");
  };
  EXPECT_THROW(runLoop(), FailureMessage);
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(ProgressDialogTest, ReopeningStartsFromTheTemplateAgain) {
  ProgressDialog dialog(&mainWindow);
  dialog.Open();
  dialog.SetStatusText("\t\t   VERIFY");
  dialog.SetBarRange(0, 10);
  dialog.SetBarStep(5);
  dialog.StepProgress();
  dialog.Close();

  ASSERT_TRUE(dialog.Open());
  EXPECT_EQ(ControlText(dialog, kStatus), QString());
  EXPECT_EQ(Percent(dialog), QStringLiteral(" 0 %"));
  EXPECT_EQ(dialog.Bar().value(), 0);
  EXPECT_FALSE(mainWindow.isEnabled());
}

}  // namespace
}  // namespace vestra
