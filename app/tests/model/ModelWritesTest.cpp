// The global settings and EQ writes through the real native library to its
// virtual device, byte for byte, and the rule every writer follows without
// a device.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/CaseName.h"
#include "../support/RealLibraryHarness.h"
#include "ZrUSBTools.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/ZrMIDIMessage.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrModelSender.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Writer = std::function<bool(zr::Instance&)>;

// The case table expects this to reach the device as one write to 0x11000001 whose body is 01 23
// 00 00 followed by the value 1 as a little-endian 32-bit integer.
bool settingInRow(zr::Instance& i) { return GlobalDataStruct::setGlobalValueFromSoftware(i, 0x2000, 2, 1, 1); }
// -1 goes out as FF FF FF FF in the last four body bytes, which is its 32-bit two's-complement
// form.
bool settingByCode(zr::Instance& i) { return GlobalDataStruct::setGlobalValueFromSoftware2(i, 0x6102, -1); }
// Index 16 with 2500.0 ends the body in 00 40 1C 45, which is 2500.0 as a little-endian float. The
// effects test below reads the same value back from globalEQBand3Freq.
bool eqStoredValue(zr::Instance& i) { return i.singletons().get<ZrGlobalEQModel>().setEQValue(i, 16, 2500.0, true); }
// Index 4 with 1.0 ends in 00 00 80 3F, the little-endian float 1.0. Only the bytes sent are
// checked for this index.
bool eqUnstoredValue(zr::Instance& i) { return i.singletons().get<ZrGlobalEQModel>().setEQValue(i, 4, 1.0, true); }
// The switch goes to 0x16000001, not the 0x16000002 that EQ values use, and the effects test reads
// globalEQSwitch as 1 afterwards.
bool eqSwitch(zr::Instance& i) { return i.singletons().get<ZrGlobalEQModel>().setEQSwitch(i, 1, true); }

// One case: a label, the call under test, and the address and body that the single resulting
// message must carry.
struct Write {
  const char* what;
  Writer writer;
  uint32_t address;
  Bytes body;
};

struct ModelWrites : ::testing::TestWithParam<Write>, zr::test::RealLibraryHarness {};

TEST_P(ModelWrites, ReachTheDeviceByteForByte) {
  ASSERT_NE(connect(), nullptr);
  EXPECT_TRUE(GetParam().writer(instance()));
  // Lets the harness run so the queued write reaches the virtual device before its messages are
  // read.
  advance(200);
  const auto received = midi.deviceMessages();
  // Exactly one message is required, so a writer that sends none or a second one fails here before
  // the bytes are compared.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].address, GetParam().address);
  EXPECT_EQ(received[0].type, MSG_KIND_WRITE);
  EXPECT_EQ(received[0].body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelWrites,
    ::testing::Values(Write{"SettingInARow", settingInRow, 0x11000001, {0x01, 0x23, 0, 0, 0x01, 0, 0, 0}},
                      Write{"SettingByTypeCode", settingByCode, 0x11000001, {0x02, 0x61, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                      Write{"EQValueOfAField", eqStoredValue, 0x16000002, {0x10, 0, 0, 0, 0x00, 0x40, 0x1C, 0x45}},
                      Write{
                          "EQValueWithoutAField", eqUnstoredValue, 0x16000002, {0x04, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
                      Write{"EQSwitch", eqSwitch, 0x16000001, {0x01, 0x00, 0x00, 0x16, 0x01, 0, 0, 0}}),
    zr::test::CaseName());

struct ModelWriteEffects : ::testing::Test, zr::test::RealLibraryHarness {};

// A setting write leaves the local GlobalDataStruct equal to a default one, so its value changes
// only when the device sends it back. The EQ writers update their fields before sending.
TEST_F(ModelWriteEffects, SettingsChangeOnlyOnTheDevicesPushWhileTheEQStoresAtOnce) {
  ASSERT_NE(connect(), nullptr);
  settingInRow(instance());
  EXPECT_EQ(instance().singletons().get<GlobalDataStruct>(), GlobalDataStruct());
  eqStoredValue(instance());
  eqSwitch(instance());
  EXPECT_EQ(instance().singletons().get<ZrGlobalEQModel>().globalEQBand3Freq, 2500.0);
  EXPECT_EQ(instance().singletons().get<ZrGlobalEQModel>().globalEQSwitch, 1);
}

// With the last argument false the EQ setters only store. They still return true, but after
// advancing no message has arrived, and index 8 with 120.0 lands in globalEQBand1Freq.
TEST_F(ModelWriteEffects, AnEQValueStoredFromTheDeviceSendsNothing) {
  ASSERT_NE(connect(), nullptr);
  ZrGlobalEQModel& eq = instance().singletons().get<ZrGlobalEQModel>();
  EXPECT_TRUE(eq.setEQValue(instance(), 31, 1.0, false));
  EXPECT_TRUE(eq.setEQValue(instance(), 8, 120.0, false));
  EXPECT_TRUE(eq.setEQSwitch(instance(), 1, false));
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
  EXPECT_EQ(eq.globalEQBand1Freq, 120.0);
}

// There is no connect() here, so there is no current device and each writer must report false.
TEST_F(ModelWriteEffects, WithoutADeviceEveryWriterReturnsFalseAndSendsNothing) {
  for (const Writer& writer : {Writer(settingInRow), Writer(settingByCode), Writer(eqStoredValue), Writer(eqSwitch)}) {
    EXPECT_FALSE(writer(instance()));
  }
  // The EQ stores before it tries to send.
  EXPECT_EQ(instance().singletons().get<ZrGlobalEQModel>().globalEQBand3Freq, 2500.0);

  // Nor after the device has gone, and nothing is left queued for the next.
  auto device = connect();
  ASSERT_NE(device, nullptr);
  // After unplugging, the harness runs long enough for the device manager to drop its current
  // device, which the next assertion checks.
  midi.unplugDevice();
  advance(1000);
  ASSERT_EQ(ZrDeviceManager::of(instance()).getCurrentDevice(), nullptr);
  EXPECT_FALSE(settingByCode(instance()));
  midi.plugDevice();
  ASSERT_NE(connect(), nullptr);
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

// The single field is built with 8 and a float-array kind but holds one number. zrSendWrite must
// return false rather than throw, and the empty task list shows nothing was queued.
TEST_F(ModelWriteEffects, AMessageTheLinkCannotEncodeIsReportedNotThrown) {
  auto device = connect();
  ASSERT_NE(device, nullptr);
  const ZrFieldMap shortList{{QStringLiteral("para"), ZrMapDataEle(8, ZrMapDataEle::kFloatArray,
                                                                   ZrFieldValue{std::vector<ZrFieldNumber>{1.0}})}};
  EXPECT_FALSE(zrSendWrite(instance(), 0x10000001, shortList));
  EXPECT_TRUE(device->taskList().empty());
}

TEST_F(ModelWriteEffects, AMessageTheLibraryRefusesIsReportedAsNotSent) {
  auto device = connect();
  ASSERT_NE(device, nullptr);
  // The library has let the handle go; the window's watch has not noticed yet.
  disConnectDevice(device->pointer());
  // Both the write and the request fail because the native library no longer accepts the handle,
  // even though the device manager still holds the device.
  EXPECT_FALSE(settingByCode(instance()));
  EXPECT_FALSE(zrSendRequest(instance(), ZrModelPresetControl::kGlobalDataAddress));
  advance(200);
  EXPECT_TRUE(midi.deviceMessages().empty());
}

// installDataModel runs before connect here. After the only device is unplugged and the harness
// runs, the preset index and the EQ switch that were set by hand are back at 0.
TEST_F(ModelWriteEffects, TheLastDeviceLeavingDropsTheDeviceState) {
  installDataModel(instance());
  ASSERT_NE(connect(), nullptr);
  instance().singletons().get<ZrModelPresetControl>().currentPresetIndex = 12;
  instance().singletons().get<ZrGlobalEQModel>().globalEQSwitch = 1;
  midi.unplugDevice();
  advance(1000);
  EXPECT_EQ(instance().singletons().get<ZrModelPresetControl>().currentPresetIndex, 0);
  EXPECT_EQ(instance().singletons().get<ZrGlobalEQModel>().globalEQSwitch, 0);
}

}  // namespace
