#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWheelEvent>

#include "../runtime/QtTestApp.h"
#include "runtime/ui/WheelDelta.h"

namespace {

// Checks that wheelScrollDelta turns a wheel event into pixels to scroll and that scrollByWheel
// moves a scroll bar by them. Each 120 units of angle give 20 pixels, with the sign turned so that
// a turn down scrolls towards the end, and a pixel delta, when the event has one, is used instead.
// scrollByWheel returns true while the bar still moves and false once it is held at its end.
QWheelEvent wheel(QPoint pixelDelta, QPoint angleDelta) {
  return QWheelEvent(QPointF(5, 5), QPointF(5, 5), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
}

struct WheelCase {
  const char* name;
  QPoint pixelDelta;
  QPoint angleDelta;
  QPointF expected;
};

class WheelScrollDelta : public ::testing::TestWithParam<WheelCase> {
 protected:
  // Input events need the application's pointing device.
  QApplication& app = qtTestApp();
};

}  // namespace

TEST_P(WheelScrollDelta, MapsTheEventToPixelsTowardsTheEnd) {
  const WheelCase& c = GetParam();
  EXPECT_EQ(zr::wheelScrollDelta(wheel(c.pixelDelta, c.angleDelta)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WheelScrollDelta,
    ::testing::Values(WheelCase{"OneNotchUpIsTwentyPixelsBack", {}, {0, 120}, {0, -20}},
                      WheelCase{"OneNotchDownIsTwentyPixelsOn", {}, {0, -120}, {0, 20}},
                      WheelCase{"ThreeNotchesAreSixtyPixels", {}, {0, -360}, {0, 60}},
                      WheelCase{"HalfANotchIsTenPixels", {}, {0, -60}, {0, 10}},
                      WheelCase{"APixelDeltaWinsOverTheAngle", {0, -7}, {0, -120}, {0, 7}},
                      WheelCase{"ASidewaysWheelMovesAcross", {}, {-120, 0}, {20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollByWheel, MovesTheBarAndSaysWhenItIsAtItsEnd) {
  qtTestApp();
  QScrollBar bar(Qt::Vertical);
  // With the range 0..30, the first notch moves to 20. The second is clamped at 30 but still
  // reports a move. The third finds the bar already at its end and returns false.
  bar.setRange(0, 30);
  const QWheelEvent down = wheel({}, {0, -120});
  EXPECT_TRUE(zr::scrollByWheel(bar, down));
  EXPECT_EQ(bar.value(), 20);
  EXPECT_TRUE(zr::scrollByWheel(bar, down));
  EXPECT_EQ(bar.value(), 30);
  EXPECT_FALSE(zr::scrollByWheel(bar, down));
}
