#pragma once
// The fuzz targets of the native library: one entry point per decoder of
// bytes that come from outside (the device, a file the user picks). Each
// takes any bytes and must neither crash, hang, read out of bounds nor
// throw. libFuzzer drives one target per executable (LibFuzzerMain.cpp,
// clang builds with -DZR_BUILD_FUZZERS=ON); the normal test run replays every
// file of every target's corpus (corpus/<name>/) through the same entry
// points.
//
// Adding a target: write its entry point in a file of this folder, list it
// in FuzzTargets.cpp and give it a small seed corpus in corpus/<name>/.
//
// Thread safety: a target is called from one thread at a time.

#include <cstdint>
#include <span>
#include <string_view>

namespace zr::fuzz {

using Input = std::span<const std::uint8_t>;

struct FuzzTarget {
  std::string_view name;  // also the corpus folder's name
  void (*run)(Input bytes);
};

std::span<const FuzzTarget> fuzzTargets();
const FuzzTarget* findFuzzTarget(std::string_view name);

// ---- entry points ----------------------------------------------------------
void sysexFrames(Input bytes);
void replyAssembler(Input bytes);
void deviceReceivePath(Input bytes);
void lzoPayloads(Input bytes);
void firmwareImages(Input bytes);
void oldProtocolUpdater(Input bytes);
void bootUpdater(Input bytes);
void wavNormalisation(Input bytes);
void namModels(Input bytes);
void namExport(Input bytes);
void kitDescriptions(Input bytes);
void kitSamples(Input bytes);
void drumPatterns(Input bytes);

}  // namespace zr::fuzz
