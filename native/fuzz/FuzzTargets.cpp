/*
 * Holds the fixed table of named fuzz targets and looks one up by name. The table is a static
 * constexpr array, so fuzzTargets returns a span over it and findFuzzTarget returns a pointer into
 * it, or null.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <array>

namespace zr::fuzz {

namespace {

// The order here is the order fuzzTargets reports.
constexpr std::array kTargets{
    FuzzTarget{"sysex_frames", &sysexFrames},
    FuzzTarget{"reply_assembler", &replyAssembler},
    FuzzTarget{"device_receive", &deviceReceivePath},
    FuzzTarget{"lzo", &lzoPayloads},
    FuzzTarget{"firmware_image", &firmwareImages},
    FuzzTarget{"old_updater", &oldProtocolUpdater},
    FuzzTarget{"boot_updater", &bootUpdater},
    FuzzTarget{"wav", &wavNormalisation},
    FuzzTarget{"nam", &namModels},
    FuzzTarget{"nam_export", &namExport},
    FuzzTarget{"kit_description", &kitDescriptions},
    FuzzTarget{"kit_wav", &kitSamples},
    FuzzTarget{"drum_pattern", &drumPatterns},
};

}  // namespace

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

const FuzzTarget* findFuzzTarget(std::string_view name) {
  // Linear search with exact, case-sensitive comparison; the first matching entry wins.
  const auto it = std::find_if(kTargets.begin(), kTargets.end(), [&](const FuzzTarget& t) { return t.name == name; });
  return it == kTargets.end() ? nullptr : &*it;
}

}  // namespace zr::fuzz
