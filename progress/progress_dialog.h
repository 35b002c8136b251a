#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>

#include "device/operator_interface.h"
#include "progress/step_progress_bar.h"

class QCloseEvent;
class QPushButton;

namespace vestra {

class StaticText;

// The small modeless window that a word loop keeps open: a status line, a
// progress bar with a percentage, and Cancel. Built from dialog template 105.
//
// The object exists before and after its window: Open shows the window (and
// disables the owner so no second job can start), Close hides it and gives the
// owner back its input. Every operation does nothing while the window is not
// open, except that range and step are stored for the next Open. The window
// never closes itself: Cancel, Esc, Enter and the close box only raise a cancel
// request, which the loop collects with TakeCancelRequest.
//
// The window has no Qt parent, so disabling its owner cannot disable it and
// the owner's destruction cannot delete it; the owner is only its transient
// parent for the window manager.
class ProgressDialog final : public QDialog, public ProgressWindow {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 105;
  static constexpr unsigned kDefaultCaptionTextId = 104;
  static constexpr int kCancelId = 2;
  static constexpr int kBarId = 1003;
  static constexpr int kPercentLabelId = 1004;
  static constexpr int kStatusLineId = 1005;

  // `mainWindow` is the application's main window, the owner when Open is
  // given none; it may be null. Caption id 0 selects 104.
  explicit ProgressDialog(QWidget* mainWindow = nullptr, unsigned captionTextId = 0);
  ~ProgressDialog() override;

  void SetMainWindow(QWidget* window) { mainWindow = window; }

  // Shows the window, owned by the top-level window of `ownerWindow`, or by
  // the main window when none is given. False when it could not be created.
  bool Open(QWidget* ownerWindow);
  bool Open() override { return Open(nullptr); }
  void SetStatusText(const std::string& text) override;
  void SetBarRange(std::int32_t lowerEnd, std::int32_t upperEnd) override;
  std::int32_t SetBarStep(std::int32_t newStep) override;
  int TakeCancelRequest() override;
  int StepProgress() override;
  void Close() override;

  // Sets the percent label for a bar position (see progress_dialog.cpp).
  void RefreshPercentLabel(std::int64_t position);
  // Handles the events already waiting, for every window; never waits.
  void PumpPendingMessages();
  // Re-enables the owner if Open disabled it; harmless when repeated.
  void RestoreOwner();

  bool IsWindowOpen() const { return windowOpen; }
  unsigned CaptionTextId() const { return captionTextId; }
  std::int32_t Lower() const { return lower; }
  std::int32_t Upper() const { return upper; }
  std::int32_t Step() const { return step; }
  bool OwnerDisabled() const { return ownerDisabled != 0; }
  const StepProgressBar& Bar() const { return *bar; }

  // The window's own commands. Cancel (and Esc, Enter, the close box) raise
  // the cancel request; Confirm does nothing; neither closes the window.
  void reject() override;
  void accept() override;
  void done(int result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void LayOutFromTemplate();
  void InitialiseWindow();
  void RequestCancel() { cancelRequested = 1; }

  StepProgressBar* bar;
  unsigned captionTextId;
  std::int32_t lower = 0;
  std::int32_t upper = 100;
  std::int32_t step = StepProgressBar::kDefaultStep;
  int cancelRequested = 0;
  int ownerDisabled = 0;

  QPointer<QWidget> owner;
  QPointer<QWidget> mainWindow;
  QPushButton* cancelButton;
  StaticText* percentLabel;
  StaticText* statusLine;
  bool windowOpen = false;
};

}  // namespace vestra
