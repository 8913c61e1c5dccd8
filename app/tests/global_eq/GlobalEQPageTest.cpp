// The Global EQ page offscreen over the real library and its virtual device:
// what each control sends, byte for byte, how an off filter and a page
// without a device take edits, and how a relayed model reaches every control.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>

#include <memory>

#include "../multi_window/SwitchField.h"
#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "EqDeviceWrites.h"
#include "model/ZrGlobalEQModel.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "pages/settings/global_eq/ZrEQSettingBody.h"
#include "runtime/ControllerRegistry.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/globalEQPainter/EqFrequencyGrid.h"
#include "widgets/globalEQPainter/GlobalEQHandles.h"
#include "widgets/settings_page_widgets/ZrSwitchController.h"
#include "widgets/ui/draggableButton.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

using zr::test::eqValueBodies;
using zr::test::eqValueWrite;
using Bytes = zr::test::EqBytes;
using Control = ZrEQSettingBody::Control;

struct PageFixture : ::testing::Test, zr::test::RealLibraryHarness {
  PageFixture() {
    window.resize(700, 700);
    page = new ZrEQSettingBody(instance(), ZrEQSettingBody::kWidth, ZrEQSettingBody::kHeight,
                               [this]() -> ZrGlobalEQModel& { return *current; }, &window);
    page->resize(680, 680);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void connectDevice() {
    ASSERT_NE(connect(), nullptr);
    page->setDevicePresent(true);
  }

  // Types `text` over what the field shows, then taps the page's background.
  void type(EQSliderWidget& slider, const QString& text) {
    ZrTextField& field = slider.field();
    field.setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, text);
    QWidget* background = page->scrollArea().widget();
    QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(2, 2));
  }

  // Presses on the slider's thumb side and drags it `dx` to the right.
  void drag(EQSliderWidget& slider, int dx) {
    SliderTrack& track = slider.track();
    QPoint at = track.mapTo(&window, QPoint(track.width() / 2, track.height() / 2));
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    for (int step = 0; step < 4; ++step) {
      at += QPoint(dx / 4, 0);
      QTest::mouseMove(&window, at);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at);
  }

  std::vector<zr::virt::DeviceMessage> sent() {
    return zr::test::freshDeviceMessages(*this, seen);
  }

  ZrSwitchController& eqSwitch() { return instance().controllers().find<ZrSwitchController>(QStringLiteral("ON/OFF")); }

  QApplication& app = qtTestApp();
  ZrGlobalEQModel model;
  ZrGlobalEQModel* current = &model;
  QWidget window;
  ZrEQSettingBody* page = nullptr;
  std::size_t seen = 0;
};

struct TypedEdit {
  const char* name;
  int filter;
  Control control;
  QString typed;
  Bytes write;
  QString shown;
};

TEST_F(PageFixture, TypedValuesGoToTheirParametersHeldToTheRangeAndShowAsTheDeviceDoes) {
  connectDevice();
  const TypedEdit edits[] = {
      {"band 3 frequency", kEqBand3, ZrEQSettingBody::kFrequency, "2500", {0x10, 0, 0, 0, 0x00, 0x40, 0x1C, 0x45},
       "2500Hz"},
      {"band 1 Q", kEqBand1, ZrEQSettingBody::kQ, "2.5", eqValueWrite(9, 2.5), "2.5"},
      {"band 4 gain held to +20", kEqBand4, ZrEQSettingBody::kGain, "35", eqValueWrite(22, 20), "20dB"},
      {"low cut with a unit", kEqLowCut, ZrEQSettingBody::kFrequency, "150Hz", eqValueWrite(1, 150), "150Hz"},
      {"low cut below its range is off", kEqLowCut, ZrEQSettingBody::kFrequency, "5", eqValueWrite(1, 19), "Off"},
      {"high cut above its range is off", kEqHighCut, ZrEQSettingBody::kFrequency, "30000", eqValueWrite(28, 20001),
       "Off"},
  };
  for (const TypedEdit& e : edits) {
    EQSliderWidget& slider = *page->slider(e.filter, e.control);
    type(slider, e.typed);
    EXPECT_EQ(eqValueBodies(sent()), std::vector<Bytes>{e.write}) << e.name;
    EXPECT_EQ(slider.displayText(), e.shown) << e.name;
  }
  EXPECT_EQ(model.globalEQBand3Freq, 2500);
  EXPECT_EQ(model.globalEQHighCutFreq, 20001);
  // The curve and the handles follow the typed values at once.
  EXPECT_NEAR(page->graph().handlePosition(kEqBand3).x(), eqAxisPosition(2500) / 3 * 605.2, 1e-9);
}

TEST_F(PageFixture, TheVolumeAndTheSwitchSendTheirOwnMessages) {
  connectDevice();
  type(page->volume(), QStringLiteral("75"));
  EXPECT_EQ(eqValueBodies(sent()), (std::vector<Bytes>{{0x1E, 0, 0, 0, 0x00, 0x00, 0x96, 0x42}}));

  QWidget* field = switchFieldOf(page->eqSwitch());
  ASSERT_NE(field, nullptr);
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  const auto messages = sent();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].address, ZrGlobalEQModel::kSwitchAddress);
  EXPECT_EQ(messages[0].body, (Bytes{0x01, 0x00, 0x00, 0x16, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(model.globalEQSwitch, 1);
}

// The EQ switch only sends its own message: with the EQ off every other
// control stays live.
TEST_F(PageFixture, WithTheEqSwitchedOffTheOtherControlsStayLive) {
  model.globalEQSwitch = 0;
  page->refresh();
  connectDevice();
  EXPECT_FALSE(eqSwitch().isOn.value());
  drag(*page->slider(kEqBand2, ZrEQSettingBody::kGain), 30);
  const auto writes = eqValueBodies(sent());
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().front(), 14);
}

TEST_F(PageFixture, TheCutsShowOnlyTheirFrequency) {
  for (int filter : {kEqLowCut, kEqHighCut}) {
    EXPECT_NE(page->slider(filter, ZrEQSettingBody::kFrequency), nullptr);
    EXPECT_EQ(page->slider(filter, ZrEQSettingBody::kQ), nullptr);
    EXPECT_EQ(page->slider(filter, ZrEQSettingBody::kGain), nullptr);
  }
  for (int filter : {kEqBand1, kEqBand2, kEqBand3, kEqBand4})
    for (Control c : {ZrEQSettingBody::kFrequency, ZrEQSettingBody::kQ, ZrEQSettingBody::kGain})
      EXPECT_NE(page->slider(filter, c), nullptr);
}

// An off filter's values show but take no change: its sliders neither drag
// nor commit a typed value, and its handle is gone. A refresh that switches
// it on makes all of them live.
// Every slider's thumb and halo at either end of its range are drawn
// whole: neither the slider nor any box it sits in cuts them.
TEST_F(PageFixture, EverySlidersThumbIsWholeAtEitherEnd) {
  const QList<EQSliderWidget*> sliders = page->findChildren<EQSliderWidget*>();
  ASSERT_EQ(sliders.size(), 1 + 6 + 4 + 4);
  for (EQSliderWidget* slider : sliders) {
    const SliderTrack& track = slider->track();
    for (double value : {track.minimum(), track.maximum()}) {
      const double r = EQSliderWidget::kHaloRadius;
      const QRect halo = QRectF(track.positionOf(value) - r, track.height() / 2.0 - r, 2 * r, 2 * r).toAlignedRect();
      for (const QWidget* box = &track; box != page; box = box->parentWidget()) {
        const QRect inBox(track.mapTo(box, halo.topLeft()), halo.size());
        EXPECT_TRUE(box->rect().contains(inBox))
            << slider->displayText().toStdString() << " at " << value << " in " << box->metaObject()->className();
      }
    }
  }
}

TEST_F(PageFixture, AnOffBandTakesNoChangeUntilARefreshSwitchesItOn) {
  model.globalEQBand2Switch = 0;
  page->refresh();
  connectDevice();
  const ZrGlobalEQModel before = model;
  for (Control c : {ZrEQSettingBody::kFrequency, ZrEQSettingBody::kQ, ZrEQSettingBody::kGain}) {
    EQSliderWidget& slider = *page->slider(kEqBand2, c);
    EXPECT_FALSE(slider.isDraggable());
    drag(slider, 40);
    type(slider, QStringLiteral("3"));
  }
  EXPECT_EQ(model, before);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(page->graph().handle(kEqBand2).isVisibleTo(&page->graph()));

  model.globalEQBand2Switch = 1.0;
  page->refresh();
  EXPECT_TRUE(page->graph().handle(kEqBand2).isVisibleTo(&page->graph()));
  type(*page->slider(kEqBand2, ZrEQSettingBody::kGain), QStringLiteral("3"));
  EXPECT_EQ(eqValueBodies(sent()), std::vector<Bytes>{eqValueWrite(14, 3)});
  drag(*page->slider(kEqBand2, ZrEQSettingBody::kQ), 40);
  EXPECT_FALSE(sent().empty());
}

// The host swaps in the model the main window relays: the next refresh
// shows it in every control, the curve and the handles.
TEST_F(PageFixture, ARelayedModelReachesEveryControl) {
  ZrGlobalEQModel relayed;
  relayed.globalEQSwitch = 1;
  relayed.globalEQVolume = 42;
  relayed.globalEQLowCutFreq = 80;
  relayed.globalEQBand1Freq = 250;
  relayed.globalEQBand1Q = 3.5;
  relayed.globalEQBand1Gain = -6;
  relayed.globalEQBand4Switch = 0;
  relayed.globalEQHighCutFreq = 20001;
  current = &relayed;
  page->refresh();

  EXPECT_TRUE(eqSwitch().isOn.value());
  EXPECT_EQ(page->volume().value(), 42);
  EXPECT_EQ(page->slider(kEqLowCut, ZrEQSettingBody::kFrequency)->displayText(), "80Hz");
  EXPECT_EQ(page->slider(kEqBand1, ZrEQSettingBody::kFrequency)->displayText(), "250Hz");
  EXPECT_EQ(page->slider(kEqBand1, ZrEQSettingBody::kQ)->displayText(), "3.5");
  EXPECT_EQ(page->slider(kEqBand1, ZrEQSettingBody::kGain)->displayText(), "-6dB");
  EXPECT_EQ(page->slider(kEqHighCut, ZrEQSettingBody::kFrequency)->displayText(), "Off");
  EXPECT_FALSE(page->slider(kEqBand4, ZrEQSettingBody::kGain)->isDraggable());
  EXPECT_FALSE(page->graph().handle(kEqBand4).isVisibleTo(&page->graph()));
  EXPECT_NEAR(page->graph().handlePosition(kEqBand1).x(), eqAxisPosition(250) / 3 * 605.2, 1e-9);
}

// Before the window has its device an edit would be stored and shown but
// never sent: nothing takes it.
TEST_F(PageFixture, IsInertUntilTheWindowHasADevice) {
  ASSERT_NE(connect(), nullptr);
  const ZrGlobalEQModel before = model;
  type(page->volume(), QStringLiteral("75"));
  type(*page->slider(kEqBand1, ZrEQSettingBody::kGain), QStringLiteral("5"));
  drag(*page->slider(kEqBand3, ZrEQSettingBody::kFrequency), 40);
  QWidget* field = switchFieldOf(page->eqSwitch());
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  EXPECT_EQ(model, before);
  EXPECT_TRUE(sent().empty());

  page->setDevicePresent(true);
  type(page->volume(), QStringLiteral("75"));
  EXPECT_EQ(eqValueBodies(sent()), std::vector<Bytes>{eqValueWrite(30, 75)});
}

// A handle dragged on the graph moves the table's sliders with it.
TEST_F(PageFixture, AHandleDragUpdatesTheTable) {
  connectDevice();
  page->graph().setGlobalEQValue(kEqBand2, {302.6, 104}, false);
  EXPECT_EQ(page->slider(kEqBand2, ZrEQSettingBody::kFrequency)->displayText(), "632Hz");
  EXPECT_EQ(page->slider(kEqBand2, ZrEQSettingBody::kGain)->displayText(), "0dB");
}

}  // namespace
