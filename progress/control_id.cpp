#include "progress/control_id.h"

#include <QVariant>
#include <QWidget>

namespace vestra {

void SetControlId(QWidget& control, int id) {
  control.setProperty(kControlIdProperty, id);
}

int ControlId(const QWidget& control) {
  bool ok = false;
  const int id = control.property(kControlIdProperty).toInt(&ok);
  return ok ? id : -1;
}

QWidget* FindControl(const QWidget& root, int id) {
  const auto children = root.findChildren<QWidget*>();
  for (QWidget* child : children) {
    if (ControlId(*child) == id) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace vestra
