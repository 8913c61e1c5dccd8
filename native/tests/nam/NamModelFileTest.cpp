// Reading model files in either key order, and the memory a reading takes:
// bounded by the file's size whatever the file's shape, in the renderer and
// the converter alike.

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "LargeModelFiles.h"
#include "NamTestSupport.h"
#include "ZrUSBTools.h"
#include "audio/nam/NamModel.h"
#include "audio/nam/NamToNamb.h"
#include "audio/nam/NambWriter.h"
#include "link/Utf8Text.h"

namespace nam {
namespace {

using test::WeightsAt;

// The renderer's load and the converter, each giving what it refused with.
std::string refusalOf(const std::filesystem::path& file, bool convert) {
  try {
    if (convert)
      convertNamFileToNambFile(file.string(), (file.parent_path() / "out.namb").string(), 0.0);
    else
      NamModel::load(file.string());
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

const char* readerName(bool convert) { return convert ? "converter" : "renderer"; }

// The document's text with every object's "weights" before its other keys
// (the JSON library writes keys in their order, "weights" last).
std::string weightsFirst(const Json& value) {
  if (value.is_array()) {
    std::string text = "[";
    for (const Json& item : value) text += (text.size() > 1 ? "," : "") + weightsFirst(item);
    return text + "]";
  }
  if (!value.is_object()) return value.dump();
  std::string text = "{";
  if (value.contains("weights")) text += "\"weights\":" + weightsFirst(value.at("weights"));
  for (const auto& [key, item] : value.items()) {
    if (key == "weights") continue;
    text += (text.size() > 1 ? "," : "") + Json(key).dump() + ":" + weightsFirst(item);
  }
  return text + "}";
}

class NamModelFile : public ::testing::Test {
protected:
  test::ScratchFolder folder;
};

// Where the config comes first the list is refused at its first extra
// weight, a small part of the file read; where the list comes first, as
// soon as the config is read, the list held once as float32 (4 bytes a
// weight, two bytes of the file at least) and never gathered.
TEST_F(NamModelFile, WeightListFarLongerThanItsModelIsRefusedInEitherKeyOrder) {
  const auto file = folder / "overlong.nam";
  for (const WeightsAt at : {WeightsAt::Last, WeightsAt::First}) {
    const std::uint64_t size = test::writeOverlongWeightList(file, 4 << 20, at);
    const std::uint64_t most = at == WeightsAt::Last ? size / 8 : 2 * size + (2 << 20);
    for (const bool convert : {false, true}) {
      test::AllocationCounter allocations;
      EXPECT_EQ(refusalOf(file, convert), "expected 131 weights, found more") << readerName(convert);
      EXPECT_LT(allocations.bytes(), most) << readerName(convert) << (at == WeightsAt::First ? ", weights first" : "");
    }
  }
}

// A list before its config is held as it comes and checked once the config
// is read: a model, its condition model and a container's submodels read
// and convert as they do with their weights last.
TEST_F(NamModelFile, ModelsWithTheirWeightsFirstReadAsWithTheirWeightsLast) {
  for (const char* name : {"wavenet.nam", "wavenet_condition_dsp.nam", "slimmable_container.nam"}) {
    const Json model = test::fixtureJson(name);
    test::writeText(folder / name, weightsFirst(model));
    EXPECT_EQ(refusalOf(folder / name, false), "") << name;
    EXPECT_EQ(refusalOf(folder / name, true), "") << name;
    const Json& converted = isContainer(model) ? chooseSubmodel(model, 0.0).model : model;
    EXPECT_EQ(test::readBytes(folder / "out.namb"), namb::build_namb(converted)) << name;
  }
  Json extra = test::fixtureJson("wavenet.nam");
  extra["weights"].push_back(0.5);
  test::writeText(folder / "extra.nam", weightsFirst(extra));
  for (const bool convert : {false, true})
    EXPECT_EQ(refusalOf(folder / "extra.nam", convert), "expected 131 weights, found more") << readerName(convert);
}

// A list of `count` zeros in place of the document's text value "@".
std::string withZeros(std::string text, std::int64_t count) {
  std::string zeros = "[0";
  zeros.reserve(static_cast<std::size_t>(2 * count + 1));
  for (std::int64_t i = 1; i < count; ++i) zeros += ",0";
  return text.replace(text.find("\"@\""), 3, zeros + "]");
}

Json containerOf(const Json& models) {
  Json submodels = Json::array();
  for (std::size_t i = 0; i < models.size(); ++i)
    submodels.push_back({{"max_value", static_cast<double>(i + 1) / static_cast<double>(models.size())},
                         {"model", models[i]}});
  return {{"version", "0.7.0"}, {"architecture", "SlimmableContainer"}, {"config", {{"submodels", submodels}}}};
}

// A valid model whose weights fill its file, alone and as the submodel the
// converter takes from a container, in either key order: the document's
// float32 weights and the layout's or the writer's copy of them.
TEST_F(NamModelFile, ValidModelFillingItsFileIsReadInFourTimesItsSize) {
  Json model = test::largeWaveNet(1, 8);
  const std::int64_t count = ownWeightCount(model, 0).value();
  model["weights"] = "@";
  const Json documents[] = {model, containerOf(Json::array({model, test::fixtureJson("wavenet.nam")}))};
  for (const Json& document : documents) {
    for (const WeightsAt at : {WeightsAt::Last, WeightsAt::First}) {
      test::writeText(folder / "amp.nam", withZeros(at == WeightsAt::Last ? document.dump() : weightsFirst(document), count));
      const std::uint64_t size = std::filesystem::file_size(folder / "amp.nam");
      for (const bool convert : {false, true}) {
        test::AllocationCounter allocations;
        EXPECT_EQ(refusalOf(folder / "amp.nam", convert), "") << readerName(convert);
        EXPECT_LT(allocations.peakBytes(), 4 * size + (1 << 20))
            << readerName(convert) << (isContainer(document) ? ", container" : "")
            << (at == WeightsAt::First ? ", weights first" : "");
      }
    }
  }
}

// A container's submodels read with their version and sample rate where
// the container gives them, never with a copy of the container's metadata
// each: over the whole reading at most twice what the reading may hold.
TEST_F(NamModelFile, ContainerReadsItsSubmodelsWithoutACopyOfItsMetadataEach) {
  Json model = test::fixtureJson("wavenet.nam");
  for (const char* key : {"version", "sample_rate", "metadata"}) model.erase(key);
  Json document = containerOf(Json(std::vector<Json>(32, model)));
  document["sample_rate"] = 48000;
  document["metadata"] = {{"notes", std::string(1 << 19, 'n')}};
  test::writeText(folder / "amp.nam", document.dump());
  const std::uint64_t size = std::filesystem::file_size(folder / "amp.nam");
  for (const bool convert : {false, true}) {
    test::AllocationCounter allocations;
    EXPECT_EQ(refusalOf(folder / "amp.nam", convert), "") << readerName(convert);
    EXPECT_LT(allocations.peakBytes(), 4 * size + (1 << 20)) << readerName(convert);
    EXPECT_LT(allocations.bytes(), 8 * size + (2 << 20)) << readerName(convert);
  }
  EXPECT_EQ(NamModel::load((folder / "amp.nam").string())->expectedSampleRate(), 48000.0);
}

constexpr std::uint64_t kShapeBytes = 4 << 20;

// `document`'s text, padded with spaces to kShapeBytes.
std::string padded(const Json& document) {
  std::string text = document.dump();
  text.resize(kShapeBytes, ' ');
  return text;
}

// A WaveNet of 4,261,122 weights, its list empty.
Json largeModelWithoutWeights() {
  Json model = test::largeWaveNet(1, 64);
  model["weights"] = Json::array();
  return model;
}

std::string emptyListsOfLargeSubmodels() {
  return padded(containerOf(Json(std::vector<Json>(32, largeModelWithoutWeights()))));
}

// Models of 2,163,970 weights, each with one: the whole length of one list
// fits in the file's budget, of two does not.
std::string oneWeightEachOfLargeSubmodels() {
  Json model = test::largeWaveNet(1, 32);
  model["weights"] = {0.5};
  return padded(containerOf(Json(std::vector<Json>(32, model))));
}

// The model and its condition models, 4 deep.
std::string emptyListsOfLargeConditionModels() {
  Json model = largeModelWithoutWeights();
  for (int depth = 0; depth < 4; ++depth) {
    Json outer = largeModelWithoutWeights();
    outer["config"]["condition_dsp"] = model;
    model = outer;
  }
  return padded(model);
}

// A container's submodel that is itself a container: its submodels are no
// models of the file, their weights plain JSON numbers.
std::string plainWeightsOfANestedContainer() {
  Json model = test::fixtureJson("wavenet.nam");
  model["weights"] = "@";
  const std::string text = containerOf(Json::array({containerOf(Json::array({model}))})).dump();
  return withZeros(text, static_cast<std::int64_t>((kShapeBytes - text.size()) / 2));
}

// Each repeated key of a model was judged again, its text read again: a
// file of half an unknown architecture name and repeated weight lists took
// 34 s at 4 MiB, 1.9 s at the size here.
constexpr std::uint64_t kRepeatedKeysBytes = 1 << 20;

std::string repeatedWeightsAfterALongArchitecture() {
  return test::repeatedKeysText(test::RepeatedKeys::WeightsAfterALongArchitecture, kRepeatedKeysBytes);
}

std::string repeatedWeightsAfterALongTextInTheConfig() {
  return test::repeatedKeysText(test::RepeatedKeys::WeightsAfterALongTextInTheConfig, kRepeatedKeysBytes);
}

std::string repeatedConfigsAfterTheWeights() {
  return test::repeatedKeysText(test::RepeatedKeys::ConfigsAfterTheWeights, kRepeatedKeysBytes);
}

// Sixty-four layers sharing one activation, each of them holding a copy
// of its list of 32,768 slopes: 8 MiB for a file of 1 MiB (padded so that
// the slopes as JSON values fit its budget).
std::string preluSlopesSharedByEveryLayer() {
  Json model = test::fixtureJson("wavenet.nam");
  Json& array = model["config"]["layers"][0];
  array["dilations"] = std::vector<int>(64, 1);
  array["activation"] = {{"type", "PReLU"}, {"negative_slopes", std::vector<int>(1 << 15, 0)}};
  std::string text = model.dump();
  text.resize(1 << 20, ' ');
  return text;
}

struct Shape {
  const char* name;
  std::string (*text)();
  std::string refusal;
};
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

class NamModelFileShape : public ::testing::TestWithParam<Shape> {};

// A file of a few megabytes that names far more memory than its size: the
// reading refuses it holding at most 4 times the file and a little more
// (the layout's or the writer's copy of the document's float32 weights), and
// allocating twice that at most over the whole reading, which bounds its
// time too.
TEST_P(NamModelFileShape, IsRefusedHoldingAtMostFourTimesItsSize) {
  test::ScratchFolder folder;
  const auto file = folder / "shape.nam";
  test::writeText(file, GetParam().text());
  const std::uint64_t size = std::filesystem::file_size(file);
  for (const bool convert : {false, true}) {
    test::AllocationCounter allocations;
    const std::string refusal = refusalOf(file, convert);
    EXPECT_LT(allocations.peakBytes(), 4 * size + (1 << 20)) << readerName(convert);
    EXPECT_LT(allocations.bytes(), 8 * size + (2 << 20)) << readerName(convert);
    EXPECT_NE(refusal.find(GetParam().refusal), std::string::npos) << readerName(convert) << ": " << refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NamModelFileShape,
    ::testing::Values(
        Shape{"EmptyListsOfLargeSubmodels", emptyListsOfLargeSubmodels,
              "config.submodels[0].model.expected 4261122 weights, found 0"},
        Shape{"OneWeightEachOfLargeSubmodels", oneWeightEachOfLargeSubmodels,
              "config.submodels[0].model.expected 2163970 weights, found 1"},
        Shape{"EmptyListsOfLargeConditionModels", emptyListsOfLargeConditionModels,
              "expected 4261122 weights, found 0"},
        Shape{"PlainWeightsOfANestedContainer", plainWeightsOfANestedContainer,
              "more memory than a file of its size may take"},
        Shape{"RepeatedWeightsAfterALongArchitecture", repeatedWeightsAfterALongArchitecture,
              "weights appears twice in one model"},
        Shape{"RepeatedWeightsAfterALongTextInTheConfig", repeatedWeightsAfterALongTextInTheConfig,
              "weights appears twice in one model"},
        Shape{"RepeatedConfigsAfterTheWeights", repeatedConfigsAfterTheWeights, "config appears twice in one model"},
        Shape{"PreluSlopesSharedByEveryLayer", preluSlopesSharedByEveryLayer,
              "PReLU has 32768 slopes, more than a layer's 256 channels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text of `document` with `key`: `value` given first in the model that
// `marker` opens, before its own keys.
std::string withKeyRepeated(const Json& document, const std::string& marker, const std::string& key,
                            const std::string& value) {
  std::string text = document.dump();
  const std::size_t at = text.find(marker) + marker.size();
  return text.insert(at, Json(key).dump() + ":" + value + ",");
}

// A model's "architecture", "config" and "weights" judge its weight list
// while the file streams by; the document would keep the last of each,
// so each is refused given twice, wherever the model stands. Any other key
// keeps its last value, as JSON does.
TEST_F(NamModelFile, KeysThatJudgeTheWeightsAreRefusedGivenTwice) {
  const Json model = test::fixtureJson("wavenet.nam");
  const Json conditioned = test::fixtureJson("wavenet_condition_dsp.nam");
  const Json container = containerOf(Json::array({model}));
  const struct {
    std::string text;
    std::string refusal;
  } cases[] = {
      {withKeyRepeated(model, "{", "weights", "[]"), "weights appears twice in one model"},
      {withKeyRepeated(model, "{", "config", "{}"), "config appears twice in one model"},
      {withKeyRepeated(model, "{", "architecture", R"("LSTM")"), "architecture appears twice in one model"},
      {withKeyRepeated(conditioned, R"("condition_dsp":{)", "weights", "[0.5]"),
       "config.condition_dsp.weights appears twice in one model"},
      {withKeyRepeated(container, R"("model":{)", "config", "{}"),
       "config.submodels[0].model.config appears twice in one model"},
  };
  for (const auto& [text, refusal] : cases) {
    test::writeText(folder / "amp.nam", text);
    for (const bool convert : {false, true}) EXPECT_EQ(refusalOf(folder / "amp.nam", convert), refusal) << text;
  }
  test::writeText(folder / "amp.nam", withKeyRepeated(model, "{", "sample_rate", "44100"));
  EXPECT_EQ(NamModel::load((folder / "amp.nam").string())->expectedSampleRate(), 48000.0);
}

// What the reader asks as the file streams by: the weight count of a model
// it refuses is none, and no reason is built to say why (each model is
// asked up to three times, and a reason may quote the file).
TEST(NamWeightCount, OfARefusedModelBuildsNoReason) {
  const std::string text(4 * kMaxQuotedBytes, 'x');
  Json lstm = test::fixtureJson("lstm.nam");
  lstm["config"]["hidden_size"] = text;
  Json waveNet = test::fixtureJson("wavenet.nam");
  waveNet["config"]["layers"][0]["kernel_size"] = text;
  Json unknown = test::fixtureJson("wavenet.nam");
  unknown["architecture"] = text;
  for (const Json& model : {unknown, lstm, waveNet}) {
    test::AllocationCounter allocations;
    EXPECT_EQ(ownWeightCount(model, 0), std::nullopt);
    EXPECT_LT(allocations.peakBytes(), 2 * kMaxQuotedBytes) << model.dump().substr(0, 100);
  }
}

// Text long enough that a reason quoting all of it is plainly unbounded.
const std::string kLongText(1 << 16, 'x');

std::string withValue(const std::string& pointer, const std::string& valueText) {
  Json model = test::fixtureJson("wavenet.nam");
  model[Json::json_pointer(pointer)] = "@";
  std::string text = model.dump();
  return text.replace(text.find("\"@\""), 3, valueText);
}

std::string withText(const std::string& pointer, const std::string& text) {
  return withValue(pointer, Json(text).dump());
}

struct TextShape {
  const char* name;
  std::string text;
  std::string reason;  // what the reason says, its quote cut short
  // The converter's reason where its format writer finds the fault first.
  std::string conversionReason = {};
};
void PrintTo(const TextShape& shape, std::ostream* os) { *os << shape.name; }

class NamFailureReason : public ::testing::TestWithParam<TextShape> {};

// However much text a file gives where it fails, the reason quotes a short
// part of it, in the error the renderer throws (the reader's own type, never
// the JSON library's) and in the line a failed conversion logs; a NUL a
// text's escape gives reads as U+FFFD and cuts neither.
TEST_P(NamFailureReason, QuotesABoundedPartOfTheFileAsValidText) {
  test::ScratchFolder folder;
  const auto file = folder / "amp.nam";
  test::writeText(file, GetParam().text);
  constexpr std::size_t kMostContext = 300;
  try {
    NamModel::load(file.string());
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    const std::string reason = e.what();
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason.substr(0, 1000);
    EXPECT_LT(reason.size(), kMaxQuotedBytes + kMostContext) << reason.substr(0, 1000);
    EXPECT_TRUE(zr::isCheckedUtf8(reason)) << reason.substr(0, 1000);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not the reader's error: " << std::string(e.what()).substr(0, 1000);
  }
  const std::size_t before = test::logText().size();
  EXPECT_EQ(convertNamToNamb(file.string().c_str()), nullptr);
  const std::string logged = test::logText().substr(before);
  EXPECT_NE(logged.find("[NAMB] convertNamToNamb failed: "), std::string::npos) << logged.substr(0, 1000);
  const std::string& reason = GetParam().conversionReason.empty() ? GetParam().reason : GetParam().conversionReason;
  EXPECT_NE(logged.find(reason), std::string::npos) << logged.substr(0, 1000);
  EXPECT_LT(logged.size(), kMaxQuotedBytes + kMostContext + 100) << logged.substr(0, 1000);
  EXPECT_TRUE(zr::isCheckedUtf8(logged)) << logged.substr(0, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NamFailureReason,
    ::testing::Values(
        TextShape{"LongArchitecture", withText("/architecture", kLongText), "Unknown architecture: xxxxxxxxxx"},
        TextShape{"ArchitectureWithAnEscapedNul", withValue("/architecture", R"("Line\u0000ar")"),
                  "Unknown architecture: Line\xEF\xBF\xBD" "ar"},
        TextShape{"LongVersion", withText("/version", "0.9." + kLongText), "unsupported model version 0.9.xxxxxxxxxx"},
        TextShape{"LongTextForAWholeNumber", withText("/config/layers/0/kernel_size", kLongText),
                  "config.layers[0].kernel_size: expected a whole number, found \"xxxxxxxxxx",
                  "type must be number, but is string"},
        TextShape{"LongListForAWholeNumber",
                  withValue("/config/layers/0/kernel_size", Json(std::vector<std::string>(4, kLongText)).dump()),
                  "config.layers[0].kernel_size: expected a whole number, found [\"xxxxxxxxxx",
                  "type must be number, but is array"},
        TextShape{"LongActivationName", withText("/config/layers/0/activation", kLongText),
                  "Unknown activation type: xxxxxxxxxx"},
        TextShape{"LongGatingMode", withText("/config/layers/0/gating_mode", kLongText),
                  "Invalid gating_mode: xxxxxxxxxx"},
        TextShape{"LongTextForTheSampleRate", withText("/sample_rate", kLongText),
                  "sample_rate must be a finite number, found \"xxxxxxxxxx", "type must be number, but is string"},
        TextShape{"LongTextCutByABadEscape", withValue("/architecture", "\"" + kLongText + "\\q\""),
                  "Error parsing JSON: [json.exception.parse_error.101] parse error at line 1, column"},
        TextShape{"LoneSurrogate", withValue("/architecture", R"("x\uD800y")"),
                  "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        TextShape{"IntegerOfManyDigits", withValue("/config/layers/0/kernel_size", std::string(1 << 16, '7')),
                  "Error parsing JSON: [json.exception.out_of_range.406] number overflow parsing '7777777777"},
        TextShape{"ThousandDigitInteger", withValue("/config/layers/0/channels", std::string(1000, '9')),
                  "Error parsing JSON: [json.exception.out_of_range.406] number overflow parsing '9999999999"},
        TextShape{"WeightTooLargeForADouble", withValue("/weights/3", "1e999999"),
                  "Error parsing JSON: [json.exception.out_of_range.406] number overflow parsing '1e999999'"},
        TextShape{"SampleRateTooLargeForADouble", withValue("/sample_rate", "1e999"),
                  "Error parsing JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nam
