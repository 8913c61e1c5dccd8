/*
 * Builds effect catalogues as ordered JSON in the asset's shape and hands them to an instance's
 * catalogue. knobJson, algorithmJson and categoryJson each build one level of the document, and
 * each level nests inside the next. catalogue() puts them together into one category for each
 * index below kModuleCount. The user IR and CLONE categories get numbered slot algorithms, and
 * every other category gets two fixed algorithms. catalogueWithout starts from catalogue().
 * loadCatalogue turns any of these documents into text for loadFromText, after the instance's
 * pending tasks have run.
 */
#include "CatalogueFixture.h"

#include "model/ZrModelManagerCenter.h"

namespace zr::test {

namespace {

// The asset keeps numbers as text, so each double is formatted by the JSON library and stored as a
// string value; the parser reports a bare JSON number in these fields as "not a text".
std::string decimal(double value) {
  Json number = value;
  return number.dump();
}

// One name per category position, read as kNames[c] in catalogue(); its 16 entries match the 16
// categories the header describes.
const char* const kNames[] = {"DRV", "AMP", "CAB", "EQ", "DYN", "FREQ", "IR", "MOD",
                              "DLY", "RVB", "VOL", "CLONE", "WAH", "FXLOOP", "FXSND", "FXRTN"};

}  // namespace

// The ID is written twice: knobID holds the integer part as text (2.7 gives "2") and ID holds the
// full decimal.
Json knobJson(const std::string& name, double id, double min, double max, double defaultValue, int widgetType,
              std::optional<int> sync, std::optional<std::string> step) {
  Json knob{{"name", name},
            {"defaultValue", decimal(defaultValue)},
            {"min", decimal(min)},
            {"max", decimal(max)},
            {"codeing", "ValToStr_021"},
            {"knobID", std::to_string(static_cast<int>(id))},
            {"ID", decimal(id)},
            {"widgetType", widgetType}};
  // Keys left unset are omitted, not written as null, so parser tests can check the defaults it
  // fills in for missing keys.
  if (step) knob["step"] = *step;
  if (sync) knob["Sync"] = *sync;
  return knob;
}

// The descriptions are built from the name, so a test can check both language fields; "Echo" gives
// "Echo in English".
Json algorithmJson(const std::string& name, int fxid, const std::string& type, Json widgets) {
  return Json{{"name", name},
              {"fxid", fxid},
              {"type", type},
              {"descriptionEN", name + " in English"},
              {"descriptionCN", name + " 中文"},
              {"paraCN", ""},
              {"paraEN", ""},
              {"widget", std::move(widgets)}};
}

// The index is stored as decimal text because the parser reads an integer out of a string; "8a" is
// rejected.
Json categoryJson(const std::string& name, int index, Json algorithms) {
  return Json{{"name", name}, {"index", std::to_string(index)}, {"alg", std::move(algorithms)}};
}

Json catalogue() {
  Json modules = Json::array();
  for (int c = 0; c < ZrModelManagerCenter::kModuleCount; ++c) {
    Json algorithms = Json::array();
    // Each user category gets count slots named "Slot i", with consecutive fxids starting at its
    // first fxid; IR slot 3 gets kUserIRFirstFxid + 3.
    if (c == ZrModelManagerCenter::kUserIRCategory || c == ZrModelManagerCenter::kUserCloneCategory) {
      const bool ir = c == ZrModelManagerCenter::kUserIRCategory;
      const int count = ir ? ZrModelManagerCenter::kUserIRSlots : ZrModelManagerCenter::kUserCloneSlots;
      const int first = ir ? ZrModelManagerCenter::kUserIRFirstFxid : ZrModelManagerCenter::kUserCloneFirstFxid;
      for (int i = 0; i < count; ++i) {
        algorithms.push_back(algorithmJson("Slot " + std::to_string(i), first + i, "",
                                           Json::array({knobJson("Level", 0, 0, 100, 50, 0)})));
      }
    } else {
      const std::string suffix = std::to_string(c);
      // The type is padded with blanks because the parser trims types. Category 3 gets fxid 0x103.
      // Time carries Sync 1, naming the ID of the Sync switch, and Level gets step "0.5".
      algorithms.push_back(algorithmJson("Model " + suffix, 0x100 + c, " Modern ",
                                         Json::array({knobJson("Time", 0, 0, 1000, 300, 0, 1),
                                                       knobJson("Sync", 1, 0, 1, 0, 1),
                                                       knobJson("Mode", 2, 0, 3, 1, 2),
                                                       knobJson("Level", 3, -10, 10, 0, 0, std::nullopt, "0.5")})));
      algorithms.push_back(
          algorithmJson("Other " + suffix, 0x200 + c, "Vintage", Json::array({knobJson("Gain", 0, 0, 10, 5, 0)})));
    }
    // The category's index equals its position, which catalogueWithout and the unordered readiness
    // case rely on.
    modules.push_back(categoryJson(kNames[c], c, std::move(algorithms)));
  }
  return Json{{"Modules", std::move(modules)}};
}

Json catalogueWithout(int index) {
  Json json = catalogue();
  Json& modules = json["Modules"];
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    // The index is compared as text because categoryJson stores it that way. Only the first match
    // is erased, and the loop stops at once because erase invalidates the iterator. When nothing
    // matches, the document comes back whole.
    if ((*it)["index"] == std::to_string(index)) {
      modules.erase(it);
      break;
    }
  }
  return json;
}

bool loadCatalogue(zr::Instance& instance, const Json& json) {
  // The singleton is fetched and pending tasks are run before json is read. This lets the
  // instance's first load of the bundled asset finish first, so the load of json is the one that
  // stays in place.
  ZrModelManagerCenter& catalogue = instance.singletons().get<ZrModelManagerCenter>();
  instance.tasks().runPending();
  // text stays alive until loadFromText returns, because the QByteArrayView only points into it.
  const std::string text = json.dump();
  return catalogue.loadFromText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace zr::test
