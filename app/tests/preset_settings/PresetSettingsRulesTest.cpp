// The Preset Settings tabs' rules on chains with gaps, unknown modules and
// absent lists, against a small whole catalogue (CatalogueFixture: the
// category with index c holds "Model c", fxid 0x100 + c, with the
// parameters Time 0..1000, Sync, Mode, Level -10..10).

#include <gtest/gtest.h>

#include "../model/CatalogueFixture.h"
#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "common/style/zr_functions.h"
#include "model/ZrModelManagerCenter.h"
#include "model/preset_settings/PresetSettingsRules.h"

namespace {

using namespace preset_settings;

// S is the slot count passed to every rule below. Sequence positions at or past S are ignored.
constexpr int S = 12;
constexpr int kDly = 8;  // "DLY" in the fixture's catalogue
constexpr int kRvb = 9;  // "RVB"
constexpr int kAmp = 1;  // "AMP"

// Slot s holds `modules[s]` with the fixture's first algorithm of it.
ZrModelPresetSlot chain(ZrIntList sequence, std::vector<int> modules) {
  // Builds a preset slot whose chain order is `sequence` and whose slot s holds modules[s], with
  // algorithm 0x100 + modules[s] to match the fixture's fxids.
  ZrModelPresetSlot slot;
  slot.effectSlotSequence = std::move(sequence);
  std::vector<int> algorithms;
  for (int m : modules) algorithms.push_back(0x100 + m);
  // Padding happens after the algorithms are built, so padded slots get module -1 and algorithm 0.
  // Every slot's state is 0, which means off.
  modules.resize(S, -1);
  algorithms.resize(S, 0);
  slot.effectSlotModule = modules;
  slot.effectSlotAlgro = algorithms;
  slot.effectSlotState = std::vector<int>(S, 0);
  return slot;
}

struct Rules : ::testing::Test {
  zr::test::TestInstance instance;
  ZrModelManagerCenter& catalogue() { return instance->singletons().get<ZrModelManagerCenter>(); }
  // Every test starts from the whole catalogue. ChainModuleList loads a smaller one over it.
  void SetUp() override { ASSERT_TRUE(zr::test::loadCatalogue(*instance, zr::test::catalogue())); }
};

// ---- the chain module list ------------------------------------------------------------
struct ChainCase {
  const char* what;
  ZrIntList sequence;
  std::vector<int> modules;
  std::vector<ChainEntry> expected;
};

struct ChainModuleList : Rules, ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainModuleList, ListsNamedModulesInChainOrder) {
  const ChainCase& c = GetParam();
  // Reloads the catalogue without RVB, so a chain module that the names cannot resolve can be
  // tested.
  ASSERT_TRUE(zr::test::loadCatalogue(*instance, zr::test::catalogueWithout(kRvb)));
  EXPECT_EQ(chainModuleList(chain(c.sequence, c.modules), S, catalogueNames(catalogue())), c.expected);
}

// Entries read {name, slot, chain position}. In the first case, position 0 names slot 2, which
// holds kDly and gives {"DLY", 2, 0}; position 2 names slot 0, which holds kAmp and gives {"AMP",
// 0, 2}; positions holding -1 give nothing. Slot 40 lies past the S-long module list, and position
// 12 lies past the first S positions.
INSTANTIATE_TEST_SUITE_P(
    Chains, ChainModuleList,
    ::testing::Values(
        ChainCase{"EmptyPositionsGiveNoEntry",
                  std::vector<int>{2, -1, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                  {kAmp, -1, kDly},
                  {{"DLY", 2, 0}, {"AMP", 0, 2}}},
        ChainCase{"AShortSequenceIsNoPhantomSlotZero", std::vector<int>{1}, {kAmp, kDly}, {{"DLY", 1, 0}}},
        ChainCase{"AnAbsentSequenceListsNothing", std::nullopt, {kAmp, kDly}, {}},
        ChainCase{"AModuleMissingFromTheCatalogueGivesNoEntryTheOthersKeepTheirSlots",
                  std::vector<int>{0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                  {kDly, kRvb, kAmp},
                  {{"DLY", 0, 0}, {"AMP", 2, 2}}},
        ChainCase{"ASlotPastTheModuleListGivesNoEntry",
                  std::vector<int>{0, 40, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                  {kDly},
                  {{"DLY", 0, 0}}},
        ChainCase{"OnlyTheFirstSPositionsCount",
                  std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0},
                  {kDly},
                  {}}),
    zr::test::CaseName());

TEST_F(Rules, FixedNamesStandInBeforeTheCatalogueAndKnowOnlyModulesZeroToMMinusOne) {
  // The fixed names need no catalogue and cover modules 0 to 15 only, so 16 and -1 have no name.
  const ModuleNamer names = fixedNames(16);
  EXPECT_EQ(names(4), QStringLiteral("AMP"));
  EXPECT_EQ(names(12), QStringLiteral("FX LOOP"));
  EXPECT_EQ(names(16), std::nullopt);
  EXPECT_EQ(names(-1), std::nullopt);
}

TEST_F(Rules, ASlotsEffectIsItsModulesAlgorithmAndNoSlotOutsideTheChainHasOne) {
  ZrModelPresetSlot slot = chain(std::vector<int>{0, 1}, {kDly, kAmp});
  // Slot 1 holds kAmp, so its algorithm is 0x101, which the fixture calls "Model 1". Slots S and
  // -1 are outside the chain.
  EXPECT_EQ(slotEffect(catalogue(), slot, S, 1).algorithm->name, QStringLiteral("Model 1"));
  EXPECT_EQ(slotEffect(catalogue(), slot, S, S).algorithm, nullptr);
  EXPECT_EQ(slotEffect(catalogue(), slot, S, -1).algorithm, nullptr);
  slot.effectSlotAlgro.reset();  // read as algorithm 0, which the catalogue lacks
  EXPECT_EQ(slotEffect(catalogue(), slot, S, 0).fxid, 0);
  EXPECT_EQ(slotEffect(catalogue(), slot, S, 0).algorithm, nullptr);
}

// ---- quick knobs ---------------------------------------------------------------------------
struct KnobCase {
  const char* what;
  int target;
  int parameter;
  QString shownTarget;
  QString effect;
  int parameterCount;
  QString shownParameter;
};

struct KnobColumns : Rules, ::testing::WithParamInterface<KnobCase> {};

TEST_P(KnobColumns, ShowTheirTargetEffectAndParameter) {
  const KnobCase& c = GetParam();
  ZrModelPresetQKnob knobs;
  // Only knob 1's entries vary. Its neighbours are -1 so that a wrong index shows up as "None".
  knobs.quickAccessKnobTargetObject = std::vector<int>{-1, c.target, -1};
  knobs.quickAccessKnobTargetAlgorParam = std::vector<int>{-1, c.parameter, -1};
  // The chain is position 0 = slot 3 (kDly) and position 2 = slot 0 (kAmp), and knob 1 is read.
  const KnobColumn column = knobColumn(catalogue(), knobs, chain(std::vector<int>{3, -1, 0}, {kAmp, -1, -1, kDly}),
                                       S, 1, Labels{});
  // shownTarget is an index into targets.
  EXPECT_EQ(column.targets[static_cast<std::size_t>(column.shownTarget)].name, c.shownTarget);
  EXPECT_EQ(column.effectName, c.effect);
  EXPECT_EQ(column.parameters.names.size(), c.parameterCount);
  EXPECT_EQ(column.parameters.shownText, c.shownParameter);
}

// Target S (12) is BPM and S + 1 is Preset Vol. Each chained module has four parameters, Time,
// Sync, Mode and Level, so parameter 3 is Level and 9 is past the list. Slot 5 is not in the
// chain, and 40 is no choice's value.
INSTANTIATE_TEST_SUITE_P(
    Knobs, KnobColumns,
    ::testing::Values(KnobCase{"ATempoKnobShowsBPMAndNoEffect", S, 0, "BPM", "", 1, "None"},
                      KnobCase{"AVolumeKnobShowsPresetVol", S + 1, -1, "Preset Vol", "", 1, "None"},
                      KnobCase{"NoTargetShowsNone", -1, -1, "None", "", 1, "None"},
                      KnobCase{"ASlotWithoutParameterShowsItsFirst", 3, -1, "DLY", "Model 8", 4, "Time"},
                      KnobCase{"ASlotShowsItsParameter", 0, 3, "AMP", "Model 1", 4, "Level"},
                      KnobCase{"AParameterPastTheListShowsNone", 3, 9, "DLY", "Model 8", 4, "None"},
                      KnobCase{"ASlotOutsideTheChainShowsNoneButItsEffect", 5, 0, "None", "", 1, "None"},
                      KnobCase{"ATargetNoChoiceCarriesShowsNone", 40, 0, "None", "", 1, "None"}),
    zr::test::CaseName());

TEST_F(Rules, KnobTargetsAreNoneTheChainsSlotsThenTempoAndVolume) {
  const KnobColumn column = knobColumn(catalogue(), {}, chain(std::vector<int>{3, 0}, {kDly, -1, -1, kDly}), S, 0,
                                       Labels{});
  // The order is None, then the chain's slots in chain order (position 0 is slot 3, position 1 is
  // slot 0), then BPM at S and Preset Vol at S + 1.
  const std::vector<KnobChoice> expected{{"None", -1}, {"DLY", 3}, {"DLY", 0}, {"BPM", 12}, {"Preset Vol", 13}};
  EXPECT_EQ(column.targets, expected);
  EXPECT_EQ(column.shownTarget, 0);  // no lists: knob reads -1
}

// ---- expression pedal ---------------------------------------------------------------------
struct Expression : Rules {
  ZrModelPresetExp exp;
  // Chain positions 1 and 2 hold slots 4 and 3, both kDly, so one module type appears twice.
  ZrModelPresetSlot slot = chain(std::vector<int>{-1, 4, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                 {-1, -1, -1, kDly, kDly});
  // Gives every list nine entries of -1 or 0.0, then writes the one entry under test.
  void set(int entry, int target, int parameter, double min, double max) {
    exp.expTargetAlgorObjectList = std::vector<int>(9, -1);
    exp.expTargetAlgorEffectNum = std::vector<int>(9, -1);
    exp.expTargetAlgorMin = std::vector<double>(9, 0.0);
    exp.expTargetAlgorMax = std::vector<double>(9, 0.0);
    (*exp.expTargetAlgorObjectList)[entry] = target;
    (*exp.expTargetAlgorEffectNum)[entry] = parameter;
    (*exp.expTargetAlgorMin)[entry] = min;
    (*exp.expTargetAlgorMax)[entry] = max;
  }
};

TEST_F(Expression, ANoneTargetShowsNoneAndNoLimits) {
  set(0, -1, -1, 0, 0);
  const ExpColumn column = expColumn(catalogue(), exp, slot, S, 0, 0, Labels{});
  EXPECT_EQ(column.shownModule, 0);
  EXPECT_FALSE(column.showsLimits);
  EXPECT_EQ(column.parameters.names, QStringList{"None"});
}

// Entry 8 is read for the indices 2, 2. Fitting the other tests, this is 3 × 2 + 2. shownModule
// counts from 1, with 0 being None, so module 2 is modules[1], slot 3. Parameter 3 is Level,
// ranging -10..10, and the stored limits 5 and 6 fit inside it.
TEST_F(Expression, PedalTwoTargetThreeReadsEntryEightAndShowsTheModuleAtItsOwnPosition) {
  set(8, 3, 3, 5, 6);  // slot 3 sits at position 2, after an empty position
  const ExpColumn column = expColumn(catalogue(), exp, slot, S, 2, 2, Labels{});
  EXPECT_EQ(column.entry, 8);
  EXPECT_EQ(column.chainPosition, 2);
  ASSERT_EQ(column.modules.size(), 2u);
  EXPECT_EQ(column.shownModule, 2);
  EXPECT_EQ(column.modules[1].slot, 3);
  EXPECT_TRUE(column.showsLimits);
  EXPECT_EQ(column.parameters.shownText, QStringLiteral("Level"));
  EXPECT_EQ(column.lo, -10);
  EXPECT_EQ(column.hi, 10);
  EXPECT_EQ(column.shownMin, 5);
  EXPECT_EQ(column.shownMax, 6);
  EXPECT_EQ(column.codeing, QStringLiteral("ValToStr_021"));
}

TEST_F(Expression, StoredLimitsOutsideTheRangeShowAtTheRangesEnds) {
  set(1, 4, 3, 50, -20);
  const ExpColumn column = expColumn(catalogue(), exp, slot, S, 0, 1, Labels{});
  EXPECT_EQ(column.shownMin, -10);
  EXPECT_EQ(column.shownMax, 10);
}

TEST_F(Expression, AParameterPastTheEffectsListRangesZeroToHundredAndShowsNone) {
  set(0, 4, 7, 20, 80);
  const ExpColumn column = expColumn(catalogue(), exp, slot, S, 0, 0, Labels{});
  EXPECT_EQ(column.lo, 0);
  EXPECT_EQ(column.hi, 100);
  EXPECT_EQ(column.codeing, QString());
  EXPECT_EQ(column.parameters.shownText, QStringLiteral("None"));
  EXPECT_EQ(column.shownMin, 20);
}

TEST_F(Expression, ATargetNotInTheChainOrPastItHasNoPosition) {
  // Slot 7 holds no module in this chain. 12 and 40 are not slots of an S-slot chain.
  for (int target : {7, 12, 40}) {
    set(0, target, 0, 0, 0);
    const ExpColumn column = expColumn(catalogue(), exp, slot, S, 0, 0, Labels{});
    EXPECT_EQ(column.chainPosition, -1) << target;
    EXPECT_EQ(column.shownModule, 0) << target;
    EXPECT_FALSE(column.showsLimits) << target;
  }
}

TEST_F(Expression, AbsentListsReadAsNoTarget) {
  // A default ZrModelPresetExp has no lists at all.
  const ExpColumn column = expColumn(catalogue(), ZrModelPresetExp{}, slot, S, 1, 2, Labels{});
  EXPECT_EQ(column.target, -1);
  EXPECT_EQ(column.parameter, -1);
  EXPECT_EQ(column.shownModule, 0);
}

// ---- footswitches ----------------------------------------------------------------------------
struct FsCase {
  const char* what;
  int value;
  QString name;
  // An empty dot means the function is drawn as a ring instead of a filled dot.
  std::optional<quint32> dot;
};

struct FootswitchNames : ::testing::TestWithParam<FsCase> {};

TEST_P(FootswitchNames, ShowTheFirstNameAndItsDot) {
  const FsCase& c = GetParam();
  const QString name = getFsFuncNameWithValue(c.value);
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(fsDotColour(name), c.dot);
}

INSTANTIATE_TEST_SUITE_P(Functions, FootswitchNames,
                         ::testing::Values(FsCase{"Ctrl3IsBlue", 3, "CTRL 3", 0xFF1E65C5},
                                           FsCase{"ExpIsGreen", 20, "Exp 1 A/B", 0xFF79FF4C},
                                           FsCase{"TapTempo", 8, "TapTempo", 0xFFFFC44C},
                                           FsCase{"DrumPresetDown", 19, "Drum Preset-", 0xFFFF3E4D},
                                           FsCase{"NoneIsDark", 0, "None", 0xFF2B2C2E},
                                           FsCase{"PresetDownIsARing", 12, "Preset-", std::nullopt},
                                           FsCase{"PresetUpIsARing", 11, "Preset+", std::nullopt},
                                           FsCase{"AnUnknownValueIsAnErrorRing", 99, "error", std::nullopt}),
                         zr::test::CaseName());

TEST(FootswitchOffer, OffersTwelveFunctionsWithoutPresetStepping) {
  EXPECT_EQ(offeredFsFunctions().size(), 12);
  EXPECT_FALSE(offeredFsFunctions().contains(QStringLiteral("Preset-")));
  EXPECT_FALSE(offeredFsFunctions().contains(QStringLiteral("Preset+")));
  // Every offered name must map back to a value, since a negative value would mean the name is
  // unknown to getFsValueWithName.
  for (const QString& name : offeredFsFunctions()) EXPECT_GE(getFsValueWithName(name), 0) << name.toStdString();
}

// ---- CTRL --------------------------------------------------------------------------------------
TEST_F(Rules, EachCtrlSwitchReadsItsOwnRowOfTheAssignments) {
  ZrModelPresetCtrl ctrl;
  // The assignments are one row of S slots per CTRL switch, so switch c and slot s sit at c * S +
  // s.
  ctrl.ctrlTargetSlot = std::vector<int>(5 * S, 0);
  (*ctrl.ctrlTargetSlot)[0 * S + 3] = 1;
  (*ctrl.ctrlTargetSlot)[4 * S + 0] = 1;
  const ZrModelPresetSlot slot = chain(std::vector<int>{0, 3}, {kAmp, -1, -1, kDly});
  // Tiles follow chain order, which is slot 0 and then slot 3. So switch 0 reads indices 0 and 3,
  // giving {false, true}, and switch 4 reads 48 and 51.
  const auto states = [&](int c) {
    std::vector<bool> out;
    for (const CtrlTile& tile : ctrlTiles(ctrl, slot, S, c, catalogueNames(catalogue()))) out.push_back(tile.assigned);
    return out;
  };
  EXPECT_EQ(states(0), (std::vector<bool>{false, true}));
  EXPECT_EQ(states(2), (std::vector<bool>{false, false}));
  EXPECT_EQ(states(4), (std::vector<bool>{true, false}));
  ctrl.ctrlTargetSlot->resize(4 * S + 2);  // short: slot 3 of Preset CTRL is not there
  EXPECT_EQ(states(4), (std::vector<bool>{true, false}));
  // With no assignment list, every tile reads unassigned.
  ctrl.ctrlTargetSlot.reset();
  EXPECT_EQ(states(0), (std::vector<bool>{false, false}));
}

TEST_F(Rules, ACtrlTilesPictureFollowsTheModuleAtItsOwnPosition) {
  // Chain positions 1 and 3 hold slots 1 (kAmp) and 2 (kDly). The on state is looked up by slot,
  // not by position.
  ZrModelPresetSlot slot = chain(std::vector<int>{-1, 1, -1, 2}, {-1, kAmp, kDly});
  (*slot.effectSlotState)[2] = 1;  // the DLY at position 3 is on, the AMP off
  const std::vector<CtrlTile> tiles = ctrlTiles({}, slot, S, 0, catalogueNames(catalogue()));
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_FALSE(tiles[0].on);
  EXPECT_TRUE(tiles[1].on);
  EXPECT_EQ(tiles[1].image, QStringLiteral("assets/image/effect_chain/chain_img_dly_on.png"));
  EXPECT_EQ(tiles[0].image, QStringLiteral("assets/image/effect_chain/chain_img_amp_off.png"));
}

TEST_F(Rules, CtrlTilesBeforeTheCatalogueCarryFixedNamesAndSkipUnknownModules) {
  // With fixed names, module 16 has no name and its tile is dropped, while 12 is FX LOOP and picks
  // the fxloop picture.
  const ZrModelPresetSlot slot = chain(std::vector<int>{0, 1, 2}, {4, 16, 12});
  const std::vector<CtrlTile> tiles = ctrlTiles({}, slot, S, 0, fixedNames(16));
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].entry.name, QStringLiteral("AMP"));
  EXPECT_EQ(tiles[1].image, QStringLiteral("assets/image/effect_chain/chain_img_fxloop_off.png"));
}

}  // namespace
