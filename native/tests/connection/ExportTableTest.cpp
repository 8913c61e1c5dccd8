// The shared library as a host loads it: every export of the device link,
// the tools and the drum player is there, and an environment setting
// switches it to the virtual device.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ZrUSBTools.h"
#include "audio/WavFileWriter.h"

namespace {

// Unmangled names found by dlsym, so each must be exported with C linkage.
const std::vector<std::string> kExports = {
    "InitDartApiDL",     "registerSendPort",      "scanInDevice",      "scanOutDevice",
    "connectDevice",     "checkDeviceConnecting", "disConnectDevice",  "deviceProcessCallback",
    "setDeviceCompress", "sendMidiMessage",       "timerCallback",     "executeCallback",
    "deviceStartUpdate", "deviceStartBoot",       "checkDeviceNeedUpdateBoot",
    "getNormalWav",      "toolStartCompress",     "toolStartDecompress",
    "initWithWaveDicPath", "initWithWaveDicPathJson", "openMidiFilePath", "playDrum", "pauseDrum",
    "stopDrum",          "setBpm",                "setVelocity",       "getVelocity",
    "convertNamToNamb",  "convertNamToNambWithSlim", "namConvertCloData", "namConvertClo", "namConvertCloStop",
};

// Casts a dlsym result to the export's function type. A missing symbol gives null.
template <typename F>
F lookUp(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// A global, because the scan exports take a plain function pointer and cannot capture state.
std::vector<int> lastScan;
void collect(int* indices, int count) { lastScan.assign(indices, indices + count); }

TEST(ExportTable, EveryExportIsFoundByName) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here. RTLD_LOCAL keeps
  // the library's symbols out of the global scope.
  void* library = dlopen(ZR_USB_TOOLS_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const auto& name : kExports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
  // A mangled internal C++ method symbol must not be visible, so only the C interface is exported.
  EXPECT_EQ(dlsym(library, "_ZN2zr12ZrMIDIDevice10stopDeviceEv"), nullptr);
  dlclose(library);
}

TEST(ExportTable, EnvironmentSwitchesTheLibraryToTheVirtualDevice) {
  // Set before dlopen, with overwrite on, so the library sees the setting from its first use.
  ASSERT_EQ(setenv("ZR_MIDI_BACKEND", "virtual", 1), 0);
  void* library = dlopen(ZR_USB_TOOLS_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto scanIn = lookUp<decltype(&scanInDevice)>(library, "scanInDevice");
  auto scanOut = lookUp<decltype(&scanOutDevice)>(library, "scanOutDevice");
  auto connect = lookUp<decltype(&connectDevice)>(library, "connectDevice");
  auto check = lookUp<decltype(&checkDeviceConnecting)>(library, "checkDeviceConnecting");
  auto disconnect = lookUp<decltype(&disConnectDevice)>(library, "disConnectDevice");

  // The virtual device lists its own port at index 0, and it is found whatever the letter case.
  scanIn("Korvane II PRO", &collect);
  ASSERT_EQ(lastScan, std::vector<int>{0});
  scanOut("korvane ii pro", &collect);
  ASSERT_EQ(lastScan, std::vector<int>{0});
  // Context values 1, 2 and 3 are arbitrary. No send port is registered, so nothing is posted.
  ZrDeviceHandle device = connect(0, 0, "97", 1, 2, 3);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(check(device));
  disconnect(device);
  EXPECT_FALSE(check(device));

  // Unloading with a device still connected stops it and joins the
  // library's threads.
  ASSERT_NE(connect(0, 0, "97", 1, 2, 3), nullptr);
  EXPECT_EQ(dlclose(library), 0);
  // Removed so the following tests run without the setting.
  unsetenv("ZR_MIDI_BACKEND");
}

TEST(ExportTable, UnloadingClosesTheDrumPlayersAudioDevice) {
  void* library = dlopen(ZR_USB_TOOLS_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto init = lookUp<decltype(&initWithWaveDicPath)>(library, "initWithWaveDicPath");
  auto play = lookUp<decltype(&playDrum)>(library, "playDrum");
  // The folder does not exist, yet playDrum still returns 1 afterwards.
  init("/nonexistent kit folder");
  EXPECT_EQ(play(1), 1);
  EXPECT_EQ(dlclose(library), 0);
}

// A capture still rendering when the library goes: the unload stops it and
// joins its thread before the code goes away, and the buffer stays as it was.
TEST(ExportTable, UnloadingStopsARunningCaptureAndJoinsItsThread) {
  // JUCE temporary files, deleted when they go out of scope at the end of the test.
  const juce::TemporaryFile input(".wav"), model(".nam"), rendering(".wav");
  // 30 seconds of mono audio at 44100 Hz is 1,323,000 samples, so rendering can still be running
  // when the library is unloaded.
  const std::vector<float> noise(30 * 44100, 0.25f);
  const float* channels[] = {noise.data()};
  ASSERT_TRUE(zr::writeWavFile(input.getFile(), channels, 1, static_cast<int>(noise.size()), 44100.0, 16));
  std::string weights;
  // 2048 weights, one for each step of the 2048-sample receptive field in the config.
  for (int i = 0; i < 2048; ++i) weights += (i > 0 ? ", " : "") + std::string("0.0004");
  ASSERT_TRUE(model.getFile().replaceWithText(R"({"version": "0.5.4", "architecture": "Linear", "config": )"
                                              R"({"receptive_field": 2048, "bias": false}, "sample_rate": 44100, )"
                                              R"("weights": [)" + weights + "]}"));

  void* library = dlopen(ZR_USB_TOOLS_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto capture = lookUp<decltype(&namConvertCloData)>(library, "namConvertCloData");
  // The capture is given the buffer's address as an int64. The call returns 8840, the buffer's
  // size.
  std::vector<std::uint8_t> buffer(8840, 0xAB);
  EXPECT_EQ(capture(nullptr, input.getFile().getFullPathName().toRawUTF8(),
                    rendering.getFile().getFullPathName().toRawUTF8(), model.getFile().getFullPathName().toRawUTF8(),
                    static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data())), 0),
            8840);
  EXPECT_EQ(dlclose(library), 0);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAB), 8840);
}

}  // namespace
