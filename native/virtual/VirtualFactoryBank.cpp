/*
 * Builds the factory bank by cycling through the chain templates below. Bank index modulo the
 * template count picks a chain, and index divided by that count gives the round that suffixes the
 * name. With 16 templates, index 2 is "Lead Solo", index 18 is "Lead Solo 2", and index 239 is
 * template 15, round 14, so "Vibe Rhythm 15". Each module in a chain takes moduleDefaults for its
 * category and algorithm. The user IR and clone slot names come from short lists, and any slot
 * past a list's end is empty.
 */
#include "virtual/VirtualFactoryBank.h"

#include <array>
#include <iterator>

#include "virtual/VirtualModuleDefaults.h"

namespace zr::virt {

namespace {

// Module category indices of the catalogue.
enum Category : int {
  // Values are the catalogue's category numbers, so they must match its order; the gaps are
  // numbers no template uses.
  kDyn = 0,
  kFreq = 1,
  kWah = 2,
  kDrv = 3,
  kAmp = 4,
  kCab = 5,
  kEq = 7,
  kMod = 8,
  kDly = 9,
  kRvb = 10,
  kVol = 15,
};

struct ChainModule {
  int module;
  std::int32_t algorithm;
};

struct ChainTemplate {
  // A name at the 13-character limit, such as "Ambient Swell", plus " 15" gives 16 characters.
  const char* name;  // at most 13 characters: the round number follows it
  const char* style;
  // Fusion Lead fills all seven places. Every other chain ends at its first kNoModule, and any
  // place after that one is ignored.
  std::array<ChainModule, 7> modules;  // from the input on; the first unused place ends it
};

// Only the module field is compared, so -1 marks the end whatever the algorithm holds.
constexpr ChainModule kNoModule{-1, 0};

constexpr ChainTemplate kChains[] = {
    {"Clean Sparkle", "Pop", {{{kDyn, 0}, {kAmp, 0}, {kCab, 0}, {kMod, 0}, {kRvb, 0}, kNoModule, kNoModule}}},
    {"Crunch Rhythm", "Rock", {{{kDrv, 2}, {kAmp, 5}, {kCab, 2}, {kDly, 6}, {kRvb, 1}, kNoModule, kNoModule}}},
    {"Lead Solo", "Rock", {{{kDyn, 0}, {kDrv, 1}, {kAmp, 8}, {kCab, 5}, {kDly, 0}, {kRvb, 2}, kNoModule}}},
    {"Metal Chug", "Metal", {{{kDyn, 4}, {kDrv, 0}, {kAmp, 10}, {kCab, 7}, {kEq, 0}, kNoModule, kNoModule}}},
    {"Blues Drive", "Blues", {{{kDrv, 4}, {kAmp, 4}, {kCab, 0}, {kRvb, 5}, kNoModule, kNoModule, kNoModule}}},
    {"Country Twang", "Country", {{{kDyn, 1}, {kAmp, 1}, {kCab, 2}, {kDly, 6}, {kRvb, 5}, kNoModule, kNoModule}}},
    {"Jazz Box", "Jazz", {{{kAmp, 3}, {kCab, 8}, {kEq, 3}, {kRvb, 0}, kNoModule, kNoModule, kNoModule}}},
    {"Fusion Lead", "Fusion", {{{kDyn, 0}, {kDrv, 5}, {kAmp, 9}, {kCab, 6}, {kMod, 0}, {kDly, 4}, {kRvb, 4}}}},
    {"Folk Strum", "Folk", {{{kDyn, 2}, {kAmp, 13}, {kEq, 5}, {kRvb, 2}, kNoModule, kNoModule, kNoModule}}},
    {"Funk Wah", "Funk", {{{kWah, 3}, {kDyn, 0}, {kAmp, 2}, {kCab, 2}, {kMod, 8}, kNoModule, kNoModule}}},
    {"Acoustic Body", "Acoustic", {{{kDyn, 2}, {kAmp, 13}, {kEq, 6}, {kRvb, 1}, kNoModule, kNoModule, kNoModule}}},
    {"Ambient Swell", "Pop", {{{kVol, 3}, {kAmp, 0}, {kCab, 0}, {kDly, 3}, {kRvb, 8}, kNoModule, kNoModule}}},
    {"Fuzz Octave", "Rock", {{{kFreq, 0}, {kDrv, 10}, {kAmp, 7}, {kCab, 5}, kNoModule, kNoModule, kNoModule}}},
    {"Modern Gain", "Metal", {{{kDyn, 4}, {kDrv, 0}, {kAmp, 11}, {kCab, 6}, {kDly, 0}, {kRvb, 1}, kNoModule}}},
    {"Tape Echo", "Blues", {{{kAmp, 2}, {kCab, 1}, {kDly, 2}, {kRvb, 5}, kNoModule, kNoModule, kNoModule}}},
    {"Vibe Rhythm", "Rock", {{{kAmp, 6}, {kCab, 3}, {kMod, 11}, {kRvb, 2}, kNoModule, kNoModule, kNoModule}}},
};
constexpr int kChainCount = static_cast<int>(std::size(kChains));

// Slots a unit ships with names in; the rest are empty.
constexpr const char* kIrNames[] = {"Studio 4x12", "Vintage 2x12", "Open 1x12", "Bass 8x10", "Acoustic Body", "Room Mic"};
constexpr const char* kCloneNames[] = {"Crunch Stack", "Clean Combo", "Lead Head"};

template <std::size_t N>
std::string nameAt(const char* const (&names)[N], int slot) {
  // A negative or too-large slot gives an empty name. With these lists, IR slots 6 to 19 and clone
  // slots 3 to 9 come back empty.
  return slot >= 0 && static_cast<std::size_t>(slot) < N ? names[slot] : std::string();
}

}  // namespace

std::string factoryBankName(int index) {
  const ChainTemplate& chain = kChains[index % kChainCount];
  // Round 0 keeps the bare name, and round r adds the suffix r + 1. Index 16 is therefore "Clean
  // Sparkle 2", never "Clean Sparkle 1".
  const int round = index / kChainCount;
  return round == 0 ? std::string(chain.name) : std::string(chain.name) + " " + std::to_string(round + 1);
}

VirtualPreset factoryBankPreset(int index) {
  const ChainTemplate& chain = kChains[index % kChainCount];
  std::vector<FactoryModule> modules;
  for (const ChainModule& m : chain.modules) {
    if (m.module == kNoModule.module) break;
    // Each module's defaults are sized to the default PresetDimensions parameter count, whatever
    // the algorithm uses.
    modules.push_back({m.module, m.algorithm, moduleDefaults(m.module, m.algorithm, PresetDimensions{}.paramCount)});
  }
  return VirtualPreset::factory(factoryBankName(index), chain.style, modules);
}

std::string factoryIrName(int slot) { return nameAt(kIrNames, slot); }

std::string factoryCloneName(int slot) { return nameAt(kCloneNames, slot); }

}  // namespace zr::virt
