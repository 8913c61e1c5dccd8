// The binding by name in a process that links the real shared library, as
// the program does, with the library switched to its virtual device.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../support/PrivateCacheFolder.h"
#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/usb_tools/lib_tools.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace {

struct ProcessBinding : ::testing::Test {
  const QTemporaryDir& cache = zr::test::privateCacheFolder();
  QTemporaryDir dir;
  zr::VirtualClock clock;
  std::unique_ptr<zr::Instance> instance;

  void SetUp() override {
    // Read by the library when it first reaches for MIDI ports.
    qputenv("ZR_MIDI_BACKEND", "virtual");
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
  }
};

TEST_F(ProcessBinding, FindsTheLibrarysFunctionsByNameInTheProcess) {
  const auto lookup = ZrLibTools::processLookup();
  for (const char* name : ZrLibTools::kExportNames) EXPECT_NE(lookup(name), nullptr) << name;
  EXPECT_EQ(lookup("ZrNoSuchFunction"), nullptr);
}

TEST_F(ProcessBinding, TheWatchFindsAndConnectsTheVirtualDevice) {
  std::vector<ConnectionStatus> statuses;
  auto listening = instance->eventBus().on<ZrDeviceStateChangeEvent>(
      [&](const ZrDeviceStateChangeEvent& e) { statuses.push_back(e.status); });
  ZrDeviceManager& manager = ZrDeviceManager::of(*instance);
  manager.startScanTimer();
  clock.advance(1000);
  ASSERT_NE(manager.getCurrentDevice(), nullptr);
  EXPECT_EQ(statuses, (std::vector<ConnectionStatus>{ConnectionStatus::connecting}));

  // A settings window's copy of the handle, once the device is gone, only
  // makes its calls fail.
  auto device = manager.getCurrentDevice();
  ZrDevice copy(*instance, device->pointer());
  manager.disConnectDevice(device);
  copy.sendMessage(0x11000001, {{QStringLiteral("type"), ZrMapDataEle(4, "int", 0x2301)}});
  EXPECT_EQ(copy.taskList().back().handle, -1);
  EXPECT_EQ(copy.startUpdateFirmware(dir.filePath("missing.bin")), -1);
  EXPECT_FALSE(instance->singletons().get<DeviceManager>().checkDeviceConnecting(copy.pointer()));
}

}  // namespace
