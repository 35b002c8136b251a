#include "progress/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vestra {

QRect CentreAndFit(QSize frameSize, const QRect& centreOn, const QRect& workArea) {
  // Centres as integer halves of the left/right sums, as the rectangles are
  // given in whole pixels.
  int left = (2 * centreOn.x() + centreOn.width()) / 2 - frameSize.width() / 2;
  int top = (2 * centreOn.y() + centreOn.height()) / 2 - frameSize.height() / 2;

  const int workRight = workArea.x() + workArea.width();
  const int workBottom = workArea.y() + workArea.height();
  if (left < workArea.x()) {
    left = workArea.x();
  } else if (left + frameSize.width() > workRight) {
    left = workRight - frameSize.width();
  }
  if (top < workArea.y()) {
    top = workArea.y();
  } else if (top + frameSize.height() > workBottom) {
    top = workBottom - frameSize.height();
  }
  return {QPoint(left, top), frameSize};
}

void CentreDialog(QWidget& dialog, const QWidget* owner, const QWidget* mainWindow) {
  const bool overOwner = owner != nullptr && owner->isVisible() && !owner->isMinimized();
  const QScreen* screen = overOwner               ? owner->screen()
                          : mainWindow != nullptr ? mainWindow->screen()
                                                  : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect workArea = screen->availableGeometry();
  const QRect centreOn = overOwner ? owner->frameGeometry() : workArea;
  dialog.move(CentreAndFit(dialog.frameGeometry().size(), centreOn, workArea).topLeft());
}

}  // namespace vestra
