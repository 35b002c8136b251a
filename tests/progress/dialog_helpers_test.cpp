// The template helpers that every dialog builds on: dialog units, placement,
// the stepping progress bar and the static text with tab stops.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>

#include "progress/dialog_units.h"
#include "progress/static_text.h"
#include "progress/step_progress_bar.h"
#include "progress/window_placement.h"

namespace vestra {
namespace {

// Base units 6 x 13 are those of the templates' own 8-point font at 96 dpi,
// where a 50 x 14 button is the familiar 75 x 23 pixels.
TEST(DialogUnitsTest, ConvertsEachMeasureRoundedToTheNearestPixel) {
  const DialogUnits units(6, 13);
  EXPECT_EQ(units.ToPixels(QRect(67, 58, 50, 14)), QRect(101, 94, 75, 23));
  EXPECT_EQ(units.ToPixels(QSize(186, 79)), QSize(279, 128));
  // Halves round away from zero.
  EXPECT_EQ(units.X(1), 2);
  EXPECT_EQ(units.X(-1), -2);
  EXPECT_EQ(units.Y(4), 7);
  EXPECT_EQ(units.Y(3), 5);
}

TEST(DialogUnitsTest, FollowTheFontSize) {
  QFont small;
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(20);
  const DialogUnits a(small);
  const DialogUnits b(large);
  EXPECT_GT(a.BaseWidth(), 0);
  EXPECT_GT(b.BaseWidth(), a.BaseWidth());
  EXPECT_GT(b.BaseHeight(), a.BaseHeight());
}

TEST(WindowPlacementTest, CentresAndThenKeepsTheWindowInsideTheWorkArea) {
  const QSize size(200, 100);
  const QRect work(0, 0, 800, 600);
  struct Case {
    QRect centreOn;
    QPoint expected;
  };
  const Case cases[] = {
      {QRect(100, 100, 400, 300), QPoint(200, 200)},  // well inside
      {QRect(-300, -300, 100, 100), QPoint(0, 0)},    // left and top edges pulled in
      {QRect(750, 580, 100, 100), QPoint(600, 500)},  // right and bottom edges pushed back
      {QRect(0, 0, 800, 600), QPoint(300, 250)},      // the work area itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreAndFit(size, c.centreOn, work), QRect(c.expected, size)) << c.centreOn.x();
  }
  // Too large for the work area: its top left corner stays visible.
  EXPECT_EQ(CentreAndFit(QSize(1000, 700), QRect(10, 20, 800, 600), QRect(10, 20, 800, 600)),
            QRect(10, 20, 1000, 700));
}

TEST(StepProgressBarTest, StepsReportThePreviousPositionAndWrapPastTheEnds) {
  struct Case {
    int minimum;
    int maximum;
    int start;
    int step;
    int expected;
  };
  const Case cases[] = {
      {0, 100, 0, 10, 10},        {0, 100, 90, 10, 100},  // exactly the upper end stays
      {0, 100, 95, 10, 5},        {0, 100, 0, 150, 50},
      {0, 100, 50, 150, 0},       {0, 100, 10, -20, 90},
      {200, 1200, 1195, 10, 205}, {5, 5, 5, 10, 5},  // an empty range does not move
  };
  for (const Case& c : cases) {
    StepProgressBar bar;
    bar.SetRangeClamped(c.minimum, c.maximum);
    bar.SetPosition(c.start);
    EXPECT_EQ(bar.SetStep(c.step), StepProgressBar::kDefaultStep);
    EXPECT_EQ(bar.StepIt(), c.start);
    EXPECT_EQ(bar.value(), c.expected) << c.start << " + " << c.step;
  }
}

TEST(StepProgressBarTest, StartsAtZeroAndKeepsThePositionInsideANewRange) {
  StepProgressBar bar;
  EXPECT_EQ(bar.value(), 0);
  bar.SetPosition(80);
  bar.SetRangeClamped(0, 50);
  EXPECT_EQ(bar.value(), 50);
  bar.SetRangeClamped(60, 70);
  EXPECT_EQ(bar.value(), 60);
  bar.SetPosition(1000);
  EXPECT_EQ(bar.value(), 70);
}

// The leftmost column of `image` with a pixel of another colour than its top
// left corner (the background), or -1.
int FirstInkColumn(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) != background) {
        return x;
      }
    }
  }
  return -1;
}

int LowestInkRow(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != background) {
        return y;
      }
    }
  }
  return -1;
}

QImage Render(QWidget& widget) {
  return widget.grab().toImage();
}

TEST(StaticTextTest, TabsAdvanceToTabStopsOfEightAverageCharacters) {
  StaticText text(QStringLiteral("X"));
  text.resize(400, 30);
  const int plain = FirstInkColumn(Render(text));
  ASSERT_GE(plain, 0);

  const qreal stop = text.TabStopDistance();
  EXPECT_EQ(stop, 8 * QFontMetrics(text.font()).averageCharWidth());
  for (int tabs : {1, 2}) {
    text.setText(QString(tabs, QLatin1Char('\t')) + QStringLiteral("X"));
    const int indented = FirstInkColumn(Render(text));
    EXPECT_NEAR(indented - plain, tabs * stop, 1.0) << tabs << " tab(s)";
  }
}

TEST(StaticTextTest, LongTextWrapsOntoTheNextLine) {
  StaticText text(QStringLiteral("one two three four five six seven eight nine ten"));
  const int lineHeight = QFontMetrics(text.font()).height();
  text.resize(QFontMetrics(text.font()).horizontalAdvance(QStringLiteral("three four")),
              4 * lineHeight);
  EXPECT_GT(LowestInkRow(Render(text)), lineHeight);
  EXPECT_EQ(text.text(), QStringLiteral("one two three four five six seven eight nine ten"));
}

}  // namespace
}  // namespace vestra
