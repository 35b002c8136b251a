#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace vestra {

// Runs a message box owned by `owner` with the application name as caption,
// and returns the button pressed. `informativeText`, when not empty, is shown
// below the text.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& informativeText = {});

}  // namespace vestra
