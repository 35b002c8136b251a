#include "progress/static_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vestra {

StaticText::StaticText(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(true);
}

qreal StaticText::TabStopDistance() const {
  return kCharsPerTabStop * QFontMetrics(font()).averageCharWidth();
}

QTextOption StaticText::LayoutOption() const {
  QTextOption option(Qt::AlignLeft | Qt::AlignTop);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(TabStopDistance());
  return option;
}

int StaticText::SingleLineWidth(const QString& line) const {
  QTextLayout layout(line, font());
  QTextOption option = LayoutOption();
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  textLine.setLineWidth(std::numeric_limits<int>::max() / 2);
  layout.endLayout();
  return static_cast<int>(std::ceil(textLine.naturalTextWidth())) + contentsMargins().left() +
         contentsMargins().right();
}

void StaticText::KeepOnOneLine(int rightEdge) {
  const int needed = SingleLineWidth(text());
  if (width() < needed) {
    resize(std::max(width(), std::min(needed, rightEdge - x())), height());
  }
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setClipRect(area);
  painter.drawText(QRectF(area), text(), LayoutOption());
}

}  // namespace vestra
