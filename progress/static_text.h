#pragma once

#include <QLabel>
#include <QTextOption>

namespace vestra {

// A left-aligned static text as the dialog templates use it: tab characters
// advance to the next tab stop and long text wraps at word boundaries (a word
// longer than the line breaks where it must), clipped to the control.
//
// QLabel on its own shows a tab as a blank, and the status texts of the word
// loops indent with tabs, so this control draws its text itself. The tab stops
// lie every 8 average character widths of the control's font (the font's own
// average width, not the dialog base unit), the default of the templates'
// static texts.
class StaticText : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kCharsPerTabStop = 8;

  explicit StaticText(const QString& text, QWidget* parent = nullptr);

  // Distance between tab stops in pixels for the current font.
  qreal TabStopDistance() const;
  // The narrowest width in pixels that shows `text` on one line.
  int SingleLineWidth(const QString& text) const;
  // Widens the control to the right, up to x = `rightEdge` in its parent, when
  // its text would not fit on one line: the templates size a text for their
  // own font, and the desktop's may draw it wider.
  void KeepOnOneLine(int rightEdge);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTextOption LayoutOption() const;
};

}  // namespace vestra
