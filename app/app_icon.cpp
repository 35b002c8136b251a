#include "app/app_icon.h"

#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace. A resource file compiled
// into a static library is only linked in when something refers to it.
static void InitialiseResources() {
  Q_INIT_RESOURCE(resources);
}

namespace vestra {

QIcon LoadAppIcon() {
  InitialiseResources();
  return QIcon(QStringLiteral(":/vestra/vestra.svg"));
}

}  // namespace vestra
