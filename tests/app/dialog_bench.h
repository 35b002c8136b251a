#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/programmer_context.h"
#include "app/programmer_dialog.h"
#include "device/port_connector.h"
#include "job/programmer_state.h"
#include "progress/control_id.h"
#include "progress/progress_dialog.h"
#include "sim/simulated_adapter.h"
#include "tests/gui_support/gui_test.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fixtures.h"

namespace vestra::testing {

inline std::string Fixture(const char* name) {
  return FixturePath(name);
}

// The entry of the dialog's context menu with this text.
inline QAction& Entry(ProgrammerDialog& dialog, const char* text) {
  for (QAction* entry : dialog.SystemMenu().actions()) {
    if (entry->text() == QString::fromUtf8(text)) {
      return *entry;
    }
  }
  ADD_FAILURE() << "no entry " << text;
  static QAction none;
  return none;
}

// The main dialog over a simulated adapter and a fake clock, as start-up
// would set it up: fields first (XT, INH8M, watchdog on, the fixture), then
// the window.
struct DialogBench {
  explicit DialogBench(SimulatedAdapterOptions options = {}, StopSignals* stop = nullptr)
      : adapter(view, std::move(options)), context{connector, clock, state, stop, {}} {
    DialogFields& fields = dialog.Fields();
    fields.fileName = Fixture("program_inh8m.hex");
    fields.oscillator = 1;
    fields.formatChoice = 0;
    fields.watchdogTimer = 1;
  }

  void Show() {
    dialog.show();
    ProcessEvents();
  }
  // Picks the operation as the person does, then presses GO; returns when
  // the job has ended.
  void RunJob(int modeButtonId = ProgrammerDialog::kProgrammingId) {
    ClickControl(dialog, modeButtonId);
    ClickControl(dialog, ProgrammerDialog::kGoId);
  }

  FakeClock clock{0, 1};
  FakeClockView view{clock};
  SimulatedAdapter adapter;
  BorrowedPortConnector connector{adapter};
  ProgrammerState state;
  ProgrammerContext context;
  ProgrammerDialog dialog{context};
};

// Watches the progress windows of the jobs run while it lives: how many
// opened, what they said, whether the main dialog was enabled while one was
// open; and runs `onStep` at each pump of an open window (between words).
class ProgressWatch final : public QObject {
 public:
  using Step = std::function<void(ProgressDialog& window)>;

  explicit ProgressWatch(QWidget& mainDialog, Step onStep = {})
      : mainDialog_(mainDialog), onStep_(std::move(onStep)) {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, [this] { Sample(); });
    timer_.start(0);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }

  int opened = 0;
  std::vector<std::string> statusTexts;  // one per window, as first seen
  bool mainEnabledWhileOpen = false;     // at any sample or opening

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous() &&
        qobject_cast<ProgressDialog*>(watched) != nullptr) {
      ++opened;
      statusTexts.emplace_back();
      mainEnabledWhileOpen = mainEnabledWhileOpen || mainDialog_.isEnabled();
    }
    return false;
  }

 private:
  void Sample() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<ProgressDialog*>(widget);
      if (window == nullptr || !window->IsWindowOpen()) {
        continue;
      }
      mainEnabledWhileOpen = mainEnabledWhileOpen || mainDialog_.isEnabled();
      if (!statusTexts.empty() && statusTexts.back().empty()) {
        statusTexts.back() = ControlText(*window, ProgressDialog::kStatusLineId).toStdString();
      }
      if (onStep_) {
        onStep_(*window);
      }
    }
  }

  QWidget& mainDialog_;
  Step onStep_;
  QTimer timer_;
};

}  // namespace vestra::testing
