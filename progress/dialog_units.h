#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace vestra {

// Converts dialog-template measures (dialog units) into pixels for one font.
//
// A dialog unit is a quarter of the font's average character width across and
// an eighth of its character height down, so a template keeps its proportions
// whatever font and screen resolution the desktop uses. The templates name an
// 8-point sans-serif font; on Linux the dialogs keep the desktop's own dialog
// font instead and are sized from it, which is the point of dialog units.
//
// The base units are measured the way the templates were laid out: the width is
// the advance of the 52 letters A-Z a-z divided by 52 and rounded, the height
// the font's line height. Positions and sizes are converted one by one, each
// rounded to the nearest pixel, as a template's controls are created, so that a
// 50 x 14 button in a font with base units 6 x 13 is 75 x 23 pixels.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

  int X(int dialogUnits) const;
  int Y(int dialogUnits) const;
  QSize ToPixels(QSize dialogUnits) const;
  QRect ToPixels(QRect dialogUnits) const;

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace vestra
