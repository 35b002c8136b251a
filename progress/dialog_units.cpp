#include "progress/dialog_units.h"

#include <QFontMetrics>
#include <QString>

#include <cstdint>

namespace vestra {
namespace {

constexpr int kUnitsPerBaseWidth = 4;
constexpr int kUnitsPerBaseHeight = 8;

// value * numerator / denominator rounded to the nearest integer, halves away
// from zero, without overflow for any int arguments.
int ScaleRounded(int value, int numerator, int denominator) {
  const std::int64_t product = std::int64_t{value} * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabetWidth = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseWidth_ = (alphabetWidth / 26 + 1) / 2;
  baseHeight_ = metrics.height();
}

int DialogUnits::X(int dialogUnits) const {
  return ScaleRounded(dialogUnits, baseWidth_, kUnitsPerBaseWidth);
}

int DialogUnits::Y(int dialogUnits) const {
  return ScaleRounded(dialogUnits, baseHeight_, kUnitsPerBaseHeight);
}

QSize DialogUnits::ToPixels(QSize dialogUnits) const {
  return {X(dialogUnits.width()), Y(dialogUnits.height())};
}

QRect DialogUnits::ToPixels(QRect dialogUnits) const {
  return {X(dialogUnits.x()), Y(dialogUnits.y()), X(dialogUnits.width()), Y(dialogUnits.height())};
}

}  // namespace vestra
