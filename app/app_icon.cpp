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
  // Bitmaps rather than the SVG: Qt draws SVG only with its separate SVG
  // plugin, which a plain Qt Widgets installation does not have.
  QIcon icon;
  for (const char* size : {"48", "64", "128", "256"}) {
    icon.addFile(QStringLiteral(":/vestra/icons/vestra-%1.png").arg(QLatin1String(size)));
  }
  return icon;
}

}  // namespace vestra
