#include "app/message_box.h"

#include <QCoreApplication>
#include <QLabel>

namespace vestra {

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           const QString& informativeText,
                                           QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, owner);
  if (defaultButton != QMessageBox::NoButton) {
    box.setDefaultButton(defaultButton);
  }
  // Plain text: a failure text or a path is shown as it is, never as markup.
  box.setTextFormat(Qt::PlainText);
  if (!informativeText.isEmpty()) {
    box.setInformativeText(informativeText);
    // The informative text does not follow setTextFormat; its label is found
    // by the name Qt gives it. Its lines are short and each says one thing
    // (an address with two words, a hint), so they are kept whole rather
    // than wrapped to the width of a short message.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(false);
    }
  }
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace vestra
