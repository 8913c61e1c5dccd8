// The effect catalogue: reading the asset's schema, tempo-sync pairing and
// switching, lookups, the user slots laid over it, readiness, and a broken
// read that keeps the catalogue in use.

#include <gtest/gtest.h>

#include "../support/CaseName.h"
#include "../support/TestInstance.h"
#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrCatalogueParser.h"
#include "model/ZrChainSelection.h"
#include "model/ZrKnobControl.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"

namespace {

using zr::test::algorithmJson;
using zr::test::categoryJson;
using zr::test::Json;
using zr::test::knobJson;

// Runs the parser directly, with no manager, so a test sees both the parsed categories and the
// error text of one read. text outlives the view it backs.
ZrCatalogueParser::Result parse(const Json& json) {
  const std::string text = json.dump();
  return ZrCatalogueParser::parse(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// One DLY category, index 8, holding one algorithm "Echo" with fxid 3; tests reach its knobs
// through categories[0] and algList[0].
Json oneAlgorithm(Json widgets) {
  return Json{{"Modules", Json::array({categoryJson("DLY", 8, Json::array({algorithmJson("Echo", 3, "", widgets)}))})}};
}

// finishEvents is declared before finishes, and members are initialised in declaration order. The
// counter is therefore set to 0 before the subscription can call the lambda.
struct Catalogue : ::testing::Test {
  zr::test::TestInstance instance;
  ZrModelManagerCenter& catalogue() { return instance->singletons().get<ZrModelManagerCenter>(); }
  ZrModelPresetControl& control() { return instance->singletons().get<ZrModelPresetControl>(); }
  // ASSERT_TRUE in a void helper returns only from load; the calling test goes on after a failed
  // load.
  void load(const Json& json = zr::test::catalogue()) { ASSERT_TRUE(zr::test::loadCatalogue(*instance, json)); }
  int finishEvents = 0;
  zr::Subscription finishes = instance->eventBus().on<ZrloadJsonFinishEvent>(
      [this](const ZrloadJsonFinishEvent&) { ++finishEvents; });
};

// With no step, Sync or knobID, the parser fills in step 1, origStep 1 and Sync -1. moduleIndex is
// 0 because the category sits at position 0 in the list, even though its index is 8.
TEST(CatalogueParser, AParameterWithoutStepSyncOrKnobIDGetsStep1AndNoLink) {
  Json knob = knobJson("Mix", 0, 0, 100, 50, 0);
  knob.erase("knobID");
  const auto result = parse(oneAlgorithm(Json::array({knob})));
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  const ZrKnobModel& read = *(*result.categories[0]->algList)[0]->knobList[0];
  EXPECT_EQ(read.step, 1.0);
  EXPECT_EQ(read.Sync, -1);
  EXPECT_EQ(read.origStep, 1.0);
  EXPECT_EQ(read.moduleName, "DLY");
  EXPECT_EQ(read.moduleIndex, 0);
}

TEST(CatalogueParser, ReadsEveryFieldOfTheSchema) {
  // The empty AMP category comes first, so DLY sits at position 1. That is why moduleIndex below
  // is 1 while category.index is 8, and why "  Tape " is expected back trimmed.
  const auto result = parse(Json{{"Modules", Json::array({categoryJson("AMP", 1, Json::array()),
                                                          categoryJson("DLY", 8, Json::array({algorithmJson(
                                                              "Echo", 3, "  Tape ",
                                                              Json::array({knobJson("Time", 2.7, 1, 2000, 350, 0,
                                                                                    std::nullopt, "0.1")}))}))})}});
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  const ZrModuleCategory& category = *result.categories[1];
  EXPECT_EQ(category.name, "DLY");
  EXPECT_EQ(category.index, 8);
  const ZrAlgorithmModel& algorithm = *(*category.algList)[0];
  EXPECT_EQ(algorithm.name, "Echo");
  EXPECT_EQ(algorithm.fxid, 3);
  EXPECT_EQ(algorithm.type, "Tape");
  EXPECT_EQ(algorithm.descriptionEN, "Echo in English");
  EXPECT_EQ(algorithm.descriptionCN, "Echo 中文");
  const ZrKnobModel& knob = *algorithm.knobList[0];
  EXPECT_EQ(knob.ID, 2);  // truncated
  EXPECT_EQ(knob.min, 1.0);
  EXPECT_EQ(knob.max, 2000.0);
  EXPECT_EQ(knob.defaultValue, 350.0);
  EXPECT_EQ(knob.step, 0.1);
  EXPECT_EQ(knob.codeing, "ValToStr_021");
  EXPECT_EQ(knob.moduleIndex, 1);
}

TEST(CatalogueParser, PairsADependentWithItsSwitchAndAThirdNamingItKeepsItsLink) {
  // B (position 1) names A's ID; C (position 2) names it too, too late.
  const auto result = parse(oneAlgorithm(Json::array({knobJson("A", 7, 0, 1, 0, 1), knobJson("B", 8, 0, 10, 1, 0, 7),
                                                      knobJson("C", 9, 0, 10, 1, 0, 7)})));
  // After pairing, switch A holds the position of its dependent (1) and B's link is cleared to -1.
  // C names 7 after B has already paired, so it keeps 7 and stays unpaired.
  ASSERT_TRUE(result.ok());
  const auto& knobs = (*result.categories[0]->algList)[0]->knobList;
  EXPECT_EQ(knobs[0]->Sync, 1);
  EXPECT_EQ(knobs[1]->Sync, -1);
  EXPECT_EQ(knobs[2]->Sync, 7);
  EXPECT_TRUE(knobs[0]->syncPaired);
  EXPECT_TRUE(knobs[1]->syncPaired);
  EXPECT_FALSE(knobs[2]->syncPaired);
}

// what names the parameterised case and make builds its document. fault must appear inside the
// error text.
struct Broken {
  const char* what;
  Json (*make)();
  const char* fault;  // part of the error
};

// A step that is text but not a number.
Json badNumber() { return oneAlgorithm(Json::array({knobJson("T", 0, 0, 1, 0, 0, std::nullopt, "one")})); }
Json badIndex() {
  return Json{{"Modules", Json::array({Json{{"name", "DLY"}, {"index", "8a"}, {"alg", Json::array()}}})}};
}
// Only min is changed, to a JSON number, so the error path ends at "min".
Json numberForText() {
  Json knob = knobJson("T", 0, 0, 1, 0, 0);
  knob["min"] = 0;
  return oneAlgorithm(Json::array({knob}));
}
Json missingAlgorithms() { return Json{{"Modules", Json::array({Json{{"name", "DLY"}, {"index", "8"}}})}}; }
Json notAnObject() { return Json::array(); }

struct CatalogueFaults : ::testing::TestWithParam<Broken> {};

// Every failed read leaves categories empty. Its error gives the path to the bad value in the form
// Modules[i]."key"[j]....
TEST_P(CatalogueFaults, NameTheirPlace) {
  const auto result = parse(GetParam().make());
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.categories.empty());
  EXPECT_TRUE(result.error.contains(QString::fromLatin1(GetParam().fault))) << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueFaults,
    ::testing::Values(Broken{"AStepThatIsNoNumber", badNumber, "Modules[0].\"alg\"[0].\"widget\"[0].\"step\": Invalid double"},
                      Broken{"AnIndexThatIsNoInteger", badIndex, "Modules[0].\"index\": Invalid integer"},
                      Broken{"ANumberWhereTextIsDue", numberForText, "Modules[0].\"alg\"[0].\"widget\"[0].\"min\": not a text"},
                      Broken{"AMissingList", missingAlgorithms, "Modules[0].\"alg\": missing"},
                      Broken{"ADocumentThatIsNoObject", notAnObject, "not an object"}),
    zr::test::CaseName());

TEST_F(Catalogue, ABrokenReadKeepsTheCatalogueInUseAndNamesItsFault) {
  load();
  // Pending tasks are run before finishedBefore is taken, so any finish event from the good load
  // is already counted.
  instance->tasks().runPending();
  const int finishedBefore = finishEvents;
  const auto before = catalogue().categoryList();
  const std::string text = badNumber().dump();
  EXPECT_FALSE(catalogue().loadFromText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
  instance->tasks().runPending();
  // The list is compared element by element against the earlier copy, so the algorithms in use are
  // still the same ones. Readiness, however, follows the failed read and turns false.
  EXPECT_EQ(catalogue().categoryList(), before);
  EXPECT_TRUE(catalogue().lastError().contains(QStringLiteral("Invalid double")));
  EXPECT_EQ(finishEvents, finishedBefore);
  EXPECT_FALSE(catalogue().isCatalogueReady());
}

struct Readiness {
  const char* what;
  Json (*make)();
  bool ready;
};

Json ours() { return zr::test::catalogue(); }
// Index 12 is removed, so one of the indices 0 to 15 is missing.
Json withoutIndex12() { return zr::test::catalogueWithout(12); }
// An extra category with index 16 does not affect readiness; only 0 to 15 must be present.
Json withASeventeenth() {
  Json json = zr::test::catalogue();
  json["Modules"].push_back(categoryJson("EXTRA", 16, Json::array()));
  return json;
}
// Positions 0 and 15 are swapped, and readiness holds because it is checked by index, not by
// position.
Json unordered() {
  Json json = zr::test::catalogue();
  std::swap(json["Modules"][0], json["Modules"][15]);
  return json;
}

struct CatalogueReadiness : ::testing::TestWithParam<Readiness> {};

TEST_P(CatalogueReadiness, NeedsTheCategories0To15) {
  zr::test::TestInstance instance;
  // The result is ignored because the ThatFailedToParse case is meant to fail.
  zr::test::loadCatalogue(*instance, GetParam().make());
  EXPECT_EQ(instance->singletons().get<ZrModelManagerCenter>().isCatalogueReady(), GetParam().ready);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueReadiness,
                         ::testing::Values(Readiness{"Ours", ours, true},
                                           Readiness{"WithoutIndex12", withoutIndex12, false},
                                           Readiness{"WithASeventeenthCategory", withASeventeenth, true},
                                           Readiness{"InAnotherOrder", unordered, true},
                                           Readiness{"ThatFailedToParse", badNumber, false}),
                         zr::test::CaseName());

TEST_F(Catalogue, TheBundledAssetLoadsWholeAndReady) {
  // onInit returns a future, which completes only once the clock's pending work has run.
  const auto result = catalogue().onInit();
  instance.clock.runPending();
  ASSERT_TRUE(result.isDone());
  ASSERT_TRUE(result.outcome()->ok()) << result.outcome()->error->message.toStdString();
  EXPECT_TRUE(catalogue().isCatalogueReady());
  // Category 11 is CLONE, with its 10 slots. In the asset, every knob left with Sync >= 0 after
  // pairing must be a switch holding its dependent's position.
  EXPECT_EQ(finishEvents, 2);  // the first load and this one
  EXPECT_EQ(catalogue().categoryList().size(), 16u);
  EXPECT_EQ(catalogue().getModels(11, QStringLiteral("All"))->size(), 10u);
  // Every sync link paired: a switch names a dependent's position.
  for (const auto& category : catalogue().categoryList()) {
    for (const auto& algorithm : *category->algList) {
      for (const auto& knob : algorithm->knobList) {
        if (knob->Sync >= 0) {
          EXPECT_TRUE(knob->isSwitch()) << algorithm->name.toStdString();
        }
      }
    }
  }
}

TEST_F(Catalogue, LookupsFindWhatIsThereAndNothingElse) {
  load();
  // getAlgorithm takes a category and an fxid. 0x104 belongs to category 4, so it is not found in
  // 3, and category 16 does not exist.
  EXPECT_EQ(catalogue().getAlgorithm(3, 0x103)->name, "Model 3");
  EXPECT_EQ(catalogue().getAlgorithm(3, 0x104), nullptr);
  EXPECT_EQ(catalogue().getAlgorithm(16, 0x103), nullptr);
  EXPECT_EQ(catalogue().getAlgorithmWithIndex(8)->name, "Model 8");
  EXPECT_EQ(catalogue().getAlgorithmWithIndex(-1), nullptr);
  const auto algorithm = catalogue().getAlgorithm(2, 0x102);
  // getCategortWithModel matches by pointer. A copy with equal fields, made below, finds nothing.
  EXPECT_EQ(catalogue().getCategortWithModel(algorithm)->index, 2);
  EXPECT_EQ(catalogue().getCategortWithModel(std::make_shared<ZrAlgorithmModel>(*algorithm)), nullptr);
  // getKnobIndex looks a knob up by its ID and returns its position. Level has ID 3 at position 3,
  // and a missing ID or fxid gives -1.
  EXPECT_EQ(catalogue().getKnobIndex(2, 0x102, 3), 3);
  EXPECT_EQ(catalogue().getKnobIndex(2, 0x102, 9), -1);
  EXPECT_EQ(catalogue().getKnobIndex(2, 0x999, 0), -1);
  // getKnobWithIndex takes a position; 2 is Mode, while 4 and -1 are out of range.
  EXPECT_EQ(catalogue().getKnobWithIndex(2, 0x102, 2)->name, "Mode");
  EXPECT_EQ(catalogue().getKnobWithIndex(2, 0x102, 4), nullptr);
  EXPECT_EQ(catalogue().getKnobWithIndex(2, 0x102, -1), nullptr);
  EXPECT_EQ(algorithm->getKnobModelWithId(1)->name, "Sync");
  EXPECT_EQ(algorithm->getKnobModelWithId(5), nullptr);
}

TEST_F(Catalogue, ACategoryNameIsFoundWithItsBlanksRemoved) {
  Json json = zr::test::catalogue();
  json["Modules"].push_back(categoryJson("FX LOOP", 20, Json::array()));
  load(json);
  // The appended "FX LOOP" has index 20, but with blanks removed it equals "FXLOOP" at index 13.
  // Index 13 is returned, and a partial name such as "LOOP" matches nothing.
  EXPECT_EQ(catalogue().getCatagoryIdWithName(QStringLiteral("FX LOOP")), 13);
  EXPECT_EQ(catalogue().getCatagoryIdWithName(QStringLiteral("FXLOOP")), 13);
  EXPECT_EQ(catalogue().getCatagoryIdWithName(QStringLiteral("LOOP")), -1);
}

TEST_F(Catalogue, ClassificationsAreDistinctNonEmptyAndInFirstAppearanceOrder) {
  const Json widgets = Json::array();
  load(Json{{"Modules", Json::array({categoryJson("AMP", 1,
                                                  Json::array({algorithmJson("a", 1, "A", widgets),
                                                               algorithmJson("b", 2, "", widgets),
                                                               algorithmJson("c", 3, "B", widgets),
                                                               algorithmJson("d", 4, "A", widgets)}))})}});
  // "All" comes first, then each non-empty type once, in the order it first appears: "b" has no
  // type and "d" repeats A. Category 2 is absent and still gives "All".
  EXPECT_EQ(catalogue().getAllClassifyName(1), QStringList({"All", "A", "B"}));
  EXPECT_EQ(catalogue().getAllClassifyName(2), QStringList({"All"}));
  const auto a = catalogue().getModels(1, QStringLiteral("A"));
  ASSERT_EQ(a->size(), 2u);
  EXPECT_EQ((*a)[1]->name, "d");
  // Algorithm 4 is at position 1 in the A list and at position 3 in the whole list. fxid 2 is not
  // in A, and category 5 is absent, so both give -1.
  EXPECT_EQ(catalogue().getAlgrListIndex(1, 4, QStringLiteral("A")), 1);
  EXPECT_EQ(catalogue().getAlgrListIndex(1, 4), 3);
  EXPECT_EQ(catalogue().getAlgrListIndex(1, 2, QStringLiteral("A")), -1);
  EXPECT_EQ(catalogue().getAlgrListIndex(5, 1), -1);
}

TEST_F(Catalogue, AllGivesTheCategorysOwnListAndAMissingCategoryAnEmptyOne) {
  load();
  // "All" returns the category's own shared list, not a copy, so the rename made through it shows
  // up in getAlgorithm.
  const auto all = catalogue().getModels(2, QStringLiteral("All"));
  EXPECT_EQ(all, catalogue().categoryWithIndex(2)->algList);
  (*all)[0]->name = QStringLiteral("Renamed");
  EXPECT_EQ(catalogue().getAlgorithm(2, 0x102)->name, "Renamed");
  EXPECT_TRUE(catalogue().getModels(40, QStringLiteral("All"))->empty());
}

TEST_F(Catalogue, TheIRListShowsTheUserNamesAndERRORForTooLongOnes) {
  load();
  // The first name has 17 characters and the second 18; the longer one is shown as "ERROR". The
  // list follows userIRList, so it has 2 entries rather than the catalogue's 20 slots.
  catalogue().userIRList = {{QStringLiteral("Seventeen chars!!")}, {QStringLiteral("Eighteen  chars!!!")}};
  const auto list = catalogue().getModels(6, QStringLiteral("All"));
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->name, "Seventeen chars!!");
  EXPECT_EQ((*list)[1]->name, "ERROR");
  // The fxid comes from the position: entry 1 gets kUserIRFirstFxid + 1.
  EXPECT_EQ((*list)[1]->fxid, ZrModelManagerCenter::kUserIRFirstFxid + 1);
}

TEST_F(Catalogue, NameOverlaysSkipNamesWithoutAnAlgorithm) {
  QStringList names;
  for (int i = 0; i < 25; ++i) names << QStringLiteral("IR %1").arg(i);
  // Before any catalogue is there: nothing to name, nothing breaks.
  catalogue().overrideIRAlgorithmNames(names);
  catalogue().overrideCloneAlgorithmNames(names);
  // userIRList has 25 entries, but with no IR category loaded the list stays empty.
  catalogue().userIRList.assign(25, {QStringLiteral("x")});
  EXPECT_TRUE(catalogue().getModels(6, QStringLiteral("All"))->empty());
  load();
  catalogue().overrideIRAlgorithmNames(names);
  catalogue().overrideCloneAlgorithmNames(names);
  // The 25 names cover 20 IR slots and 10 CLONE slots, and the names past each count are skipped.
  // The IR list is also capped at 20 even though userIRList has 25 entries.
  EXPECT_EQ(catalogue().getAlgorithm(6, ZrModelManagerCenter::kUserIRFirstFxid + 19)->name, "IR 19");
  EXPECT_EQ(catalogue().getAlgorithm(11, ZrModelManagerCenter::kUserCloneFirstFxid + 9)->name, "IR 9");
  EXPECT_EQ(catalogue().getModels(6, QStringLiteral("All"))->size(), 20u);
}

struct CatalogueWithPreset : Catalogue {
  void SetUp() override {
    load();
    ZrModelPreset::read(*instance, zr::test::PresetBlockListBuilder::complete(), 0, true);
    // Slot 1 (Model 1) at position 1 is the one selected in the editor.
    instance->singletons().get<ZrChainSelection>().currentIndex = [] { return std::optional<int>(1); };
  }
  std::shared_ptr<ZrAlgorithmModel> model1() { return catalogue().getAlgorithm(1, 0x101); }
  // -99 marks a parameter the control did not return.
  double parameter(int slot, int id) { return control().parameterValue(slot, id).value_or(-99); }
};

TEST_F(CatalogueWithPreset, ASyncSwitchOnGivesItsParameterTheSyncedFormAndOffRestoresIt) {
  // Switch ID 1 of Model 1 is turned on. Time takes its synced form, 0..10 with default 4 and step
  // 1, and the selected slot's value moves to that default. Turning it off restores the asset's
  // 1000 and 300.
  catalogue().changeSyncModelWithSyncIndex(model1(), 1, true);
  const ZrKnobModel& time = *model1()->knobList[0];
  EXPECT_EQ(time.codeing, "0x99999999");
  EXPECT_EQ(time.min, 0.0);
  EXPECT_EQ(time.max, 10.0);
  EXPECT_EQ(time.defaultValue, 4.0);
  EXPECT_EQ(time.step, 1.0);
  EXPECT_EQ(parameter(1, 0), 4.0);  // the selected slot's value follows
  catalogue().changeSyncModelWithSyncIndex(model1(), 1, false);
  EXPECT_EQ(time.codeing, "ValToStr_021");
  EXPECT_EQ(time.max, 1000.0);
  EXPECT_EQ(time.defaultValue, 300.0);
  EXPECT_EQ(parameter(1, 0), 300.0);
}

TEST_F(CatalogueWithPreset, ADeviceSwitchChangesTheSlotItNamesNotTheSelectedOne) {
  const double selected = parameter(1, 0);
  // The slot is 3, the switch ID 1 and the value 1.0. With true, slot 3's Time takes the synced
  // default of 4 while the selected slot 1 keeps its value. With false, below, only the knob's
  // form changes.
  control().searchSync(3, 1, 1.0, true);
  EXPECT_EQ(parameter(3, 0), 4.0);
  EXPECT_EQ(parameter(1, 0), selected);
  EXPECT_EQ(catalogue().getAlgorithm(3, 0x103)->knobList[0]->codeing, "0x99999999");
  // From a preset (not the device): the display only.
  const double before = parameter(4, 0);
  control().searchSync(4, 1, 1.0, false);
  EXPECT_EQ(parameter(4, 0), before);
  EXPECT_EQ(catalogue().getAlgorithm(4, 0x104)->knobList[0]->codeing, "0x99999999");
}

TEST_F(CatalogueWithPreset, ChoosingAnAlgorithmRestoresItsSyncedParametersAndSetsItsDefaults) {
  catalogue().changeSyncModelWithSyncIndex(model1(), 1, true);
  // Choosing the algorithm undoes the synced form and sets each knob's default. Time goes back to
  // 300 and Mode (ID 2) to 1. ID 4 has no knob, so it keeps the preset's 5.
  control().setSelectAlgor(1, 1, 0x101);
  EXPECT_EQ(model1()->knobList[0]->codeing, "ValToStr_021");
  EXPECT_EQ(parameter(1, 0), 300.0);
  EXPECT_EQ(parameter(1, 2), 1.0);
  EXPECT_EQ(parameter(1, 4), 5.0);  // no knob with ID 4: kept
}

TEST_F(CatalogueWithPreset, KnobControlsShowThePresetsValuesAndTheirKinds) {
  // The kind comes from widgetType: 0 is a slider, 1 a switch, 2 a list. The list's items run from
  // min to max (0..3). A step of 0.5 gives precision 1, and the switch images follow category 1,
  // AMP.
  const auto controls = model1()->getKnobWidgets(*instance, 1);
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].kind, ZrKnobControl::Kind::slider);
  EXPECT_EQ(controls[0].value, parameter(1, 0));
  EXPECT_EQ(controls[1].kind, ZrKnobControl::Kind::switchButton);
  EXPECT_EQ(controls[1].onImage, "assets/image/Switch/edit_btn_para_on_amp.png");
  EXPECT_EQ(controls[1].offImage, "assets/image/Switch/edit_btn_para_off.png");
  EXPECT_EQ(controls[2].kind, ZrKnobControl::Kind::list);
  EXPECT_EQ(controls[2].items, QStringList({"0", "1", "2", "3"}));
  EXPECT_EQ(controls[3].precision, 1);
  // A slot outside the preset's slots reads -1.
  EXPECT_EQ(model1()->knobList[0]->getKnobWidget(*instance, 12, 0x101).value, -1.0);
}

TEST_F(Catalogue, AParameterThePresetDoesNotHoldReadsAsItsDefault) {
  load(Json{{"Modules", Json::array({categoryJson("DRV", 0, Json::array()),
                                     categoryJson("AMP", 1, Json::array({algorithmJson(
                                                                 "Wide", 0x101, "",
                                                                 Json::array({knobJson("Far", 20, 0, 100, 42, 0)}))}))})}});
  ZrModelPreset::read(*instance, zr::test::PresetBlockListBuilder::complete(), 0, true);
  // ID 20 is past the 16 parameters of a slot: s * F + 20 is another slot's.
  EXPECT_EQ(catalogue().getAlgorithm(1, 0x101)->knobList[0]->getKnobWidget(*instance, 1, 0x101).value, 42.0);
  // Slot 1 with ID 20 gives 1 * 16 + 20 = 36, which is 2 * 16 + 4, that is slot 2's parameter 4.
  // Writing defaults and a synced value to slot 1 must leave that parameter unchanged.
  const double next = control().parameterValue(2, 4).value();
  control().setDefaultParamWithAlgID(1, 0x101);
  control().algKnobChangeSyncValueWithSlotID(1, 20, 7.0);
  EXPECT_EQ(control().parameterValue(2, 4), next);
  // Slot 12 and slot -1 are outside the preset and give no list; a slot inside it holds 16 values.
  EXPECT_FALSE(control().getAlgParams(12).has_value());
  EXPECT_FALSE(control().getAlgParams(-1).has_value());
  EXPECT_EQ(control().getAlgParams(1)->size(), 16u);
}

TEST_F(Catalogue, ALoadThatReadsFiresTheFinishEvent) {
  // Two finish events are counted, the bundled load and this one, and a read that succeeds leaves
  // lastError empty.
  load();  // after the bundled asset's load
  instance->tasks().runPending();
  EXPECT_EQ(finishEvents, 2);
  EXPECT_TRUE(catalogue().lastError().isEmpty());
}

}  // namespace
