// The Global EQ graph on screen: the painter's line, where the handles sit
// and when they exist, and what a drag stores and sends, byte for byte,
// through the real library to its virtual device.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "EqDeviceWrites.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "model/ZrGlobalEQModel.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "pages/settings/global_eq/ZrEQLineView.h"
#include "widgets/globalEQPainter/EqFrequencyGrid.h"
#include "widgets/globalEQPainter/GlobalEQHandles.h"
#include "widgets/globalEQPainter/ui/ZrGlobalEQPainter.h"
#include "widgets/ui/draggableButton.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every switch of the model set to `value`.
void setAllSwitches(ZrGlobalEQModel& m, double value) {
  for (double* s : {&m.globalEQLowCutSwitch, &m.globalEQBand1Switch, &m.globalEQBand2Switch, &m.globalEQBand3Switch,
                    &m.globalEQBand4Switch, &m.globalEQHighCutSwitch})
    *s = value;
}

QImage paintCurve(const ZrGlobalEQModel& model) {
  QImage image(kEqCurveSize.toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  ZrGlobalEQPainter(model).paint(painter);
  return image;
}

bool columnHasLine(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

TEST(ZrGlobalEQPainter, DrawsNothingUnlessASwitchIsExactlyOne) {
  ZrGlobalEQModel model;
  setAllSwitches(model, 0.999);
  const QImage image = paintCurve(model);
  for (int x = 0; x < image.width(); ++x) ASSERT_FALSE(columnHasLine(image, x)) << x;
}

TEST(ZrGlobalEQPainter, StrokesAFlatCutInAmberAcrossTheMiddle) {
  ZrGlobalEQModel model;
  setAllSwitches(model, 0);
  model.globalEQLowCutSwitch = 1.0;
  model.globalEQLowCutFreq = 19;
  const QImage image = paintCurve(model);
  for (int x : {1, 150, 304, 450, 606}) {
    EXPECT_EQ(QColor(image.pixel(x, 121)).rgb(), QColor::fromRgba(ZrGlobalEQPainter::kLineColour).rgb()) << x;
    EXPECT_EQ(qAlpha(image.pixel(x, 118)), 0) << x;  // two wide, nothing beyond
    EXPECT_EQ(qAlpha(image.pixel(x, 125)), 0) << x;
  }
}

// Two bands at +20 dB sum past the top around 1 kHz: no line there, and
// the line on either side.
TEST(ZrGlobalEQPainter, BreaksTheLineWhereTheTotalLeavesTheBand) {
  ZrGlobalEQModel model;
  setAllSwitches(model, 0);
  model.globalEQBand1Switch = model.globalEQBand2Switch = 1.0;
  model.globalEQBand1Freq = model.globalEQBand2Freq = 1000;
  model.globalEQBand1Q = model.globalEQBand2Q = 1;
  model.globalEQBand1Gain = model.globalEQBand2Gain = 20;
  const QImage image = paintCurve(model);
  const int x1000 = qRound(eqAxisPosition(1000) / 3 * kEqCurveSize.width());
  EXPECT_FALSE(columnHasLine(image, x1000));
  EXPECT_TRUE(columnHasLine(image, 40));
  EXPECT_TRUE(columnHasLine(image, 580));
}

// The area in a shown window over the real library and its virtual device;
// the device is connected only where a test asks.
struct GraphFixture : ::testing::Test, zr::test::RealLibraryHarness {
  static constexpr int kRoom = 1000;

  GraphFixture() {
    // Room around the graph for drags far past its edges: the pointer stays
    // over the window, as a window system keeps sending a held drag.
    window.resize(700 + 2 * kRoom, 300 + 2 * kRoom);
    area = new ZrEQGraphArea(instance(), [this]() -> ZrGlobalEQModel& { return model; }, &window);
    area->move(kRoom, kRoom);
    area->setOnModelEdited([this] { ++edits; });
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Connects and says so to the area, as the page does on the device handle.
  void connectDevice() {
    ASSERT_NE(connect(), nullptr);
    area->setDevicePresent(true);
  }

  // Presses on handle `index`, passes the slop and moves by `steps`
  // (window-system input), then releases.
  void drag(int index, const std::vector<QPoint>& steps) {
    QWidget& handle = area->handle(index);
    QPoint at = handle.mapTo(&window, QPoint(10, 10));
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    for (const QPoint& step : [&] {
           std::vector<QPoint> all{QPoint(3, 0)};  // the slop
           all.insert(all.end(), steps.begin(), steps.end());
           return all;
         }()) {
      at += step;
      QTest::mouseMove(&window, at);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  }

  // What the device has received since the last call.
  std::vector<zr::virt::DeviceMessage> sent() {
    return zr::test::freshDeviceMessages(*this, seen);
  }

  QApplication& app = qtTestApp();
  ZrGlobalEQModel model;
  QWidget window;
  ZrEQGraphArea* area = nullptr;
  int edits = 0;
  std::size_t seen = 0;
};

using zr::test::eqValueBodies;
using Bytes = zr::test::EqBytes;

Bytes valueWrite(int index, double value) { return zr::test::eqValueWrite(index, value); }

TEST_F(GraphFixture, PlacesEachHandleFromTheModel) {
  EXPECT_NEAR(area->handlePosition(kEqBand2).x(), 282.011, 1e-3);
  EXPECT_EQ(area->handlePosition(kEqBand2).y(), 104.0);
  EXPECT_EQ(area->handle(kEqBand2).pos(), QPoint(282, 104));
  EXPECT_EQ(area->handle(kEqHighCut).pos(), QPoint(605, 0));

  model.globalEQLowCutFreq = 19;
  area->refresh();
  EXPECT_NEAR(area->handlePosition(kEqLowCut).x(), -4.494, 1e-3);
  EXPECT_EQ(area->handle(kEqLowCut).pos(), QPoint(-4, 0));
}

TEST_F(GraphFixture, ShowsAHandleOnlyWhileItsSwitchIsExactlyOne) {
  model.globalEQBand3Switch = 0.999;
  model.globalEQHighCutSwitch = 0;
  area->refresh();
  for (int index = 0; index < kEqFilterCount; ++index)
    EXPECT_EQ(area->handle(index).isVisible(), index != kEqBand3 && index != kEqHighCut) << index;

  model.globalEQBand3Switch = 1.0;
  area->refresh();
  EXPECT_TRUE(area->handle(kEqBand3).isVisible());
}

// Values the graph cannot compute are shown as harmlessly as they can be
// and stay in the model as the device sent them.
TEST_F(GraphFixture, DrawsBadDeviceValuesWithoutWritingThemBack) {
  connectDevice();
  model.globalEQBand1Q = 0;
  model.globalEQBand2Freq = kNaN;
  model.globalEQBand3Freq = 96000;
  model.globalEQBand4Gain = -50;
  const QByteArray before = QByteArray::fromStdString(model.toJson());
  area->refresh();
  EXPECT_FALSE(area->lineView().grab().isNull());
  EXPECT_EQ(area->handlePosition(kEqBand2), QPointF(0, 104));
  EXPECT_NEAR(area->handlePosition(kEqBand3).x(), 605.2, 1e-2);
  EXPECT_EQ(area->handlePosition(kEqBand4).y(), 208.0);
  EXPECT_EQ(QByteArray::fromStdString(model.toJson()), before);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(edits, 0);
}

TEST_F(GraphFixture, BandDragEndSendsItsUnroundedFrequencyThenGainAndMovesSendNothing) {
  connectDevice();
  area->setGlobalEQValue(kEqBand2, {302.6, 104}, false);
  EXPECT_NEAR(model.globalEQBand2Freq, 632.4555, 1e-4);
  EXPECT_TRUE(sent().empty());

  area->setGlobalEQValue(kEqBand2, {302.6, 104});
  EXPECT_EQ(eqValueBodies(sent()), (std::vector<Bytes>{{0x0C, 0, 0, 0, 0x27, 0x1D, 0x1E, 0x44}, {0x0E, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(edits, 2);
}

// A drag by the pointer: the model and the handle follow every move, and
// only the release writes, with the values the model holds then.
TEST_F(GraphFixture, APointerDragStoresEveryMoveAndSendsOnlyAtItsEnd) {
  connectDevice();
  QWidget& handle = area->handle(kEqBand1);
  QPoint at = handle.mapTo(&window, QPoint(10, 10));
  QTest::mousePress(&window, Qt::LeftButton, {}, at);
  for (QPoint step : {QPoint(3, 0), QPoint(40, 0), QPoint(0, -30), QPoint(25, 10)}) {
    at += step;
    QTest::mouseMove(&window, at);
  }
  EXPECT_GT(model.globalEQBand1Freq, 100.0);
  EXPECT_GT(model.globalEQBand1Gain, 0.0);
  EXPECT_EQ(handle.pos(), area->handlePosition(kEqBand1).toPoint());
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(edits, 3);

  QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  EXPECT_EQ(eqValueBodies(sent()),
            (std::vector<Bytes>{valueWrite(8, model.globalEQBand1Freq), valueWrite(10, model.globalEQBand1Gain)}));
}

struct Limit {
  const char* name;
  int index;
  QPoint push;  // far past a corner of the strip
  std::vector<Bytes> writes;
};

TEST_F(GraphFixture, DraggedToTheStripsLimitsAHandleSetsTheRangesEnds) {
  const Limit cases[] = {
      {"band to the top left", kEqBand1, {-450, -450}, {valueWrite(8, 20), valueWrite(10, 20)}},
      {"band to the bottom right",
       kEqBand4,
       {450, 450},
       {valueWrite(20, 20000), valueWrite(22, 20 - 207.2 / 208 * 40)}},
      {"low cut to the right", kEqLowCut, {450, 0}, {valueWrite(1, 20000)}},
      {"high cut to the left", kEqHighCut, {-450, 0}, {valueWrite(28, 20)}},
  };
  connectDevice();
  for (const Limit& c : cases) {
    drag(c.index, {c.push, c.push});
    EXPECT_EQ(eqValueBodies(sent()), c.writes) << c.name;
  }
  EXPECT_NEAR(model.globalEQBand4Gain, -19.846, 1e-3);
}

// The cut's off value is out of a drag's reach: from it, a drag sets at
// least 20 Hz, in one write.
TEST_F(GraphFixture, ALowCutDraggedFromItsOffValueWritesItsFrequencyOnce) {
  connectDevice();
  model.globalEQLowCutFreq = 19;
  area->refresh();
  drag(kEqLowCut, {{1, 0}});
  const auto messages = sent();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].body[0], 1);
  EXPECT_GE(model.globalEQLowCutFreq, 20.0);
  EXPECT_EQ(messages[0].body, valueWrite(1, model.globalEQLowCutFreq));
}

// Before the window has its device an edit would be stored and shown but
// never sent: the handles do not move and nothing is stored.
TEST_F(GraphFixture, IsInertUntilTheWindowHasADevice) {
  ASSERT_NE(connect(), nullptr);
  const ZrGlobalEQModel before = model;
  drag(kEqBand2, {{50, 50}});
  area->setGlobalEQValue(kEqBand2, {302.6, 104});
  EXPECT_EQ(model, before);
  EXPECT_EQ(edits, 0);
  EXPECT_TRUE(sent().empty());

  area->setDevicePresent(true);
  drag(kEqBand2, {{50, 50}});
  EXPECT_NE(model, before);
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(GraphFixture, AHiddenHandleCannotBeDragged) {
  connectDevice();
  model.globalEQBand2Switch = 0;
  area->refresh();
  const double frequency = model.globalEQBand2Freq;
  QTest::mousePress(&window, Qt::LeftButton, {}, area->handle(kEqBand2).mapTo(&window, QPoint(10, 10)));
  QTest::mouseMove(&window, area->handle(kEqBand2).mapTo(&window, QPoint(60, 10)));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, area->handle(kEqBand2).mapTo(&window, QPoint(60, 10)));
  EXPECT_EQ(model.globalEQBand2Freq, frequency);
  EXPECT_TRUE(sent().empty());
}

// The page's host replaces its model on a relay: the area reads the new
// one at its next refresh.
TEST_F(GraphFixture, ReadsTheModelThePageHoldsAtEachRefresh) {
  ZrGlobalEQModel relayed;
  relayed.globalEQBand2Freq = 2000;
  relayed.globalEQBand2Switch = 0;
  ZrGlobalEQModel* current = &model;
  auto* other = new ZrEQGraphArea(instance(), [&current]() -> ZrGlobalEQModel& { return *current; }, &window);
  current = &relayed;
  other->refresh();
  EXPECT_FALSE(other->handle(kEqBand2).isVisibleTo(other));
  EXPECT_NEAR(other->handlePosition(kEqBand2).x(), eqAxisPosition(2000) / 3 * 605.2, 1e-9);
  delete other;
}

}  // namespace
