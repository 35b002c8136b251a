#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace vestra {

// How a cell that differs from the file is drawn in every grid of the memory
// window: a background taken from `palette`'s highlight, and bold text.
QColor DifferenceBackground(const QPalette& palette);
QFont DifferenceFont();

}  // namespace vestra
