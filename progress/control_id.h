#pragma once

class QWidget;

namespace vestra {

// Controls keep the numeric id of their dialog template as the dynamic
// property "controlId", so that code and tests address them as the templates
// do (2 Cancel, 1003 progress bar, ...).
inline constexpr char kControlIdProperty[] = "controlId";

void SetControlId(QWidget& control, int id);
// The control's id, or -1 when it has none.
int ControlId(const QWidget& control);
// The first widget below `root` (depth first, in creation order) with that
// id, or nullptr.
QWidget* FindControl(const QWidget& root, int id);

}  // namespace vestra
