#include "app/gui_operator.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

#include "app/message_box.h"
#include "job/stop_signals.h"
#include "progress/progress_dialog.h"

namespace vestra {

// The progress window of one word loop, which also reports a stop signal as
// a Cancel request.
class StoppableProgress final : public ProgressWindow {
 public:
  StoppableProgress(QWidget& mainWindow, GuiOperator& person)
      : window_(&mainWindow), person_(person) {}

  bool Open() override {
    person_.passWindow_ = &window_;
    return window_.Open();
  }
  void SetStatusText(const std::string& text) override { window_.SetStatusText(text); }
  void SetBarRange(std::int32_t lower, std::int32_t upper) override {
    window_.SetBarRange(lower, upper);
  }
  std::int32_t SetBarStep(std::int32_t step) override { return window_.SetBarStep(step); }
  int TakeCancelRequest() override {
    // The window's own request is taken (and so cleared) in any case.
    const int request = window_.TakeCancelRequest();
    return person_.StopRequested() ? 1 : request;
  }
  int StepProgress() override { return window_.StepProgress(); }
  void Close() override { window_.Close(); }

 private:
  ProgressDialog window_;
  GuiOperator& person_;
};

GuiOperator::GuiOperator(QWidget& mainWindow, StopSignals* stop)
    : mainWindow_(mainWindow), stop_(stop) {}

int GuiOperator::StopSignal() {
  const int taken = stop_ != nullptr ? stop_->Take() : 0;
  if (taken != 0 && (stopSignal_ == 0 || StopSignals::IsPause(stopSignal_))) {
    stopSignal_ = taken;
  }
  return stopSignal_;
}

void GuiOperator::PauseTaken() {
  if (StopSignals::IsPause(stopSignal_)) {
    stopSignal_ = 0;
  }
}

std::unique_ptr<ProgressWindow> GuiOperator::CreateProgressWindow() {
  return std::make_unique<StoppableProgress>(mainWindow_, *this);
}

bool GuiOperator::AskYesNo(const std::string& question) {
  if (StopRequested()) {
    return true;
  }
  // Yes is the default whatever the desktop's style would pick: Enter
  // confirms the Cancel that the person has just asked for.
  const auto answer =
      ShowMessageBox(&mainWindow_, QMessageBox::Warning, QString::fromStdString(question),
                     QMessageBox::Yes | QMessageBox::No, QString(), QMessageBox::Yes);
  // A stop that came while the question was open answers it.
  if (StopRequested() || answer == QMessageBox::Yes) {
    return true;
  }
  // The box hands the activation to its owner, the disabled main dialog;
  // the keyboard belongs to the progress window, whose Esc cancels.
  if (passWindow_ != nullptr && passWindow_->isVisible()) {
    passWindow_->activateWindow();
  }
  return false;
}

void GuiOperator::ShowFailure(const std::string& message, const std::string& detail) {
  lastFailure_ = message;
  if (StopRequested()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 message.c_str());
    if (!detail.empty()) {
      std::fprintf(stderr, "%s\n", detail.c_str());
    }
    std::fflush(stderr);
    return;
  }
  ShowMessageBox(&mainWindow_, QMessageBox::NoIcon, QString::fromStdString(message),
                 QMessageBox::Ok, QString::fromStdString(detail));
}

}  // namespace vestra
