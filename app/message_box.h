#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace vestra {

// Runs a message box owned by `owner` with the application name as caption,
// and returns the button pressed. `informativeText`, when not empty, is shown
// below the text. `defaultButton`, when given, is the one Enter presses,
// whatever the style would choose.
QMessageBox::StandardButton ShowMessageBox(
    QWidget* owner, QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons, const QString& informativeText = {},
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace vestra
