#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace vestra {

// Where a dialog of `frameSize` (its outer size, title bar included) goes when
// it is centred on `centreOn` and then kept inside `workArea`: an edge that
// would lie left of (above) the work area is moved onto its left (top) edge;
// otherwise an edge that would lie right of (below) it is moved back onto its
// right (bottom) edge. A dialog larger than the work area thus shows its top
// left corner, where the title bar and the first controls are.
QRect CentreAndFit(QSize frameSize, const QRect& centreOn, const QRect& workArea);

// Centres `dialog` once as the templates' dialogs are placed on creation: over
// its owner's outer rectangle when the owner is visible and not minimized, and
// then inside the work area of the owner's screen; otherwise over the work area
// of the main window's screen (the primary screen when there is no main
// window), and inside that work area.
void CentreDialog(QWidget& dialog, const QWidget* owner, const QWidget* mainWindow);

}  // namespace vestra
