#pragma once

#include <QIcon>

namespace vestra {

// The application icon (icon resource 128), from the resources compiled into
// the GUI library. Null when no image plugin can read it.
QIcon LoadAppIcon();

}  // namespace vestra
