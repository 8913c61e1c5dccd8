// Bytes from outside that are not UTF-8, at each entry point of the library
// that turns them into text: paths through the C interface are refused, a
// MIDI port's name and the scan's filter are read as checked text, and a
// cache folder variable that is not UTF-8 counts as unset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ZrUSBTools.h"
#include "link/CacheFolder.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

// Ends in a lead byte without its continuation bytes.
const std::string kNotUtf8 = "/tmp/zr-not-utf8-\xF0";

struct HostPath {
  const char* what;
  std::function<bool(const char* path)> refused;
};

class PathNotUtf8 : public ::testing::TestWithParam<HostPath> {};

TEST_P(PathNotUtf8, IsRefusedAtTheInterface) { EXPECT_TRUE(GetParam().refused(kNotUtf8.c_str())); }

INSTANTIATE_TEST_SUITE_P(
    Exports, PathNotUtf8,
    ::testing::Values(HostPath{"convertNamToNamb", [](const char* p) { return convertNamToNamb(p) == nullptr; }},
                      HostPath{"getNormalWav", [](const char* p) { return getNormalWav(p) == nullptr; }},
                      HostPath{"deviceStartUpdate", [](const char* p) { return deviceStartUpdate(nullptr, p) < 0; }},
                      HostPath{"checkDeviceNeedUpdateBoot",
                               [](const char* p) { return !checkDeviceNeedUpdateBoot(nullptr, p, 0, 0, 0, 0, 0, 0, 0, 0); }},
                      HostPath{"namConvertCloData",
                               [](const char* p) { return namConvertCloData(nullptr, p, p, p, 1, 0) == -1; }}),
    [](const ::testing::TestParamInfo<HostPath>& info) { return info.param.what; });

std::vector<int> scanned;
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

TEST(PortNames, BrokenBytesInANameOrTheFilterAreReadAsText) {
  virt::VirtualScheduler scheduler;
  virt::VirtualMidiDevice midi;
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  midi.renamePort(midi.deviceInput(), "Korvane II PRO \xF0\x80");
  midi.addInputPort("\xC0\xAF\xE0");
  scanInDevice("Korvane II PRO", &collect);
  EXPECT_EQ(scanned, std::vector<int>{0});
  scanInDevice("\xF0", &collect);
  EXPECT_TRUE(scanned.empty());
}

TEST(CacheFolderVariable, ThatIsNotUtf8CountsAsUnset) {
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string keep = saved != nullptr ? saved : "";
  ::setenv("XDG_CACHE_HOME", "/tmp/zr-cache-\xF0", 1);
  const juce::String folder = getCacheDicPath();
  EXPECT_FALSE(folder.contains(juce::String::fromUTF8("\xEF\xBF\xBD")));
  EXPECT_FALSE(folder.startsWith("/tmp/zr-cache-"));
  if (saved != nullptr) {
    ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

}  // namespace
}  // namespace zr
