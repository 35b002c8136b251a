#include "app/difference_marking.h"

#include <QFontDatabase>

namespace vestra {

namespace {
// How much of the highlight colour marks a differing cell: enough to stand
// out on light and dark palettes, little enough that the selection (the full
// colour) still looks different.
constexpr int kMarkAlpha = 110;
}  // namespace

QColor DifferenceBackground(const QPalette& palette) {
  QColor mark = palette.color(QPalette::Highlight);
  mark.setAlpha(kMarkAlpha);
  return mark;
}

QFont DifferenceFont() {
  QFont bold = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  bold.setBold(true);
  return bold;
}

}  // namespace vestra
