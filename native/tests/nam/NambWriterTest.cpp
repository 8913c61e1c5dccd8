// The ".namb" writer: byte-exact layouts, the CRC, and every refusal with its
// text.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/nam/NambWriter.h"

namespace nam::namb {
namespace {

std::string hexOf(const std::vector<std::uint8_t>& bytes, std::size_t from = 0, std::size_t count = SIZE_MAX) {
  std::string text;
  char cell[4];
  for (std::size_t i = from; i < bytes.size() && i - from < count; ++i) {
    std::snprintf(cell, sizeof cell, i == from ? "%02x" : " %02x", bytes[i]);
    text += cell;
  }
  return text;
}

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t u16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

template <typename Write>
std::string written(Write write) {
  BinaryWriter writer;
  write(writer);
  return hexOf(writer.bytes());
}

Json linearModel(int receptiveField) {
  Json model = Json::parse(R"({"version":"0.5.4","architecture":"Linear","config":{"receptive_field":2,"bias":true},
                               "weights":[0.5,0.25,0.125],"sample_rate":48000})");
  model["config"]["receptive_field"] = receptiveField;
  return model;
}

Json modelOf(const std::string& architecture, const Json& config) {
  return Json{{"version", "0.5.4"}, {"architecture", architecture}, {"config", config}, {"weights", Json::array()}};
}

Json layerArray(const std::string& overrides = "{}") {
  Json array = Json::parse(R"({"input_size":1,"condition_size":1,"head_size":2,"channels":3,"kernel_size":3,
                               "dilations":[1,2],"activation":"Tanh","gated":false,"head_bias":true})");
  array.update(Json::parse(overrides));
  return array;
}

Json waveNet(const Json& array) { return modelOf("WaveNet", Json{{"layers", Json::array({array})}, {"head", nullptr}}); }

TEST(NambFile, LinearModelIsByteExact) {
  const std::vector<std::uint8_t> bytes = build_namb(linearModel(2));
  std::string expected =
      "42 4d 41 4e 01 00 00 00 68 00 00 00 5c 00 00 00 03 00 00 00 0c 00 00 00 39 7e 78 60 00 00 00 00 "
      "00 05 04 00 00 00 00 00 00 70 e7 40";
  for (int i = 44; i < 80; ++i) expected += " 00";
  expected += " 00 00 08 00 02 00 00 00 01 01 01 00 00 00 00 3f 00 00 80 3e 00 00 00 3e";
  EXPECT_EQ(hexOf(bytes), expected);
  EXPECT_EQ(u32At(bytes, kCrcOffset), 0x60787E39u);
}

TEST(NambFile, CrcCoversEveryByteButItsOwnField) {
  std::vector<std::uint8_t> bytes = build_namb(linearModel(2));
  auto crcWithoutItsField = [](const std::vector<std::uint8_t>& file) {
    const std::span<const std::uint8_t> all(file);
    return crc32(all.subspan(kCrcOffset + 4), crc32(all.first(kCrcOffset)));
  };
  const std::uint32_t stored = u32At(bytes, kCrcOffset);
  EXPECT_EQ(crcWithoutItsField(bytes), stored);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i >= kCrcOffset && i < kCrcOffset + 4) continue;
    bytes[i] ^= 0x01;
    EXPECT_NE(crcWithoutItsField(bytes), stored) << "byte " << i;
    bytes[i] ^= 0x01;
  }
}

TEST(NambFile, WeightsStartAfterTheModelBlockPaddedToFourBytes) {
  const std::vector<std::uint8_t> bytes = build_namb(linearModel(32));
  EXPECT_EQ(hexOf(bytes, 80, 12), "00 00 08 00 20 00 00 00 01 01 01 00");
  EXPECT_EQ(u32At(bytes, kModelBlockSizeOffset), 12u);
  EXPECT_EQ(u32At(bytes, kWeightsOffsetOffset), 92u);
  EXPECT_EQ(u32At(bytes, kFileSizeOffset), 92u + 3 * 4);

  // An LSTM block of 14 bytes is followed by two bytes of padding.
  const std::vector<std::uint8_t> lstm =
      build_namb(modelOf("LSTM", Json{{"num_layers", 1}, {"input_size", 1}, {"hidden_size", 24}}));
  EXPECT_EQ(u32At(lstm, kModelBlockSizeOffset), 14u);
  EXPECT_EQ(u32At(lstm, kWeightsOffsetOffset), 96u);
  EXPECT_EQ(hexOf(lstm, 94, 2), "00 00");
}

struct BlockCase {
  const char* name;
  std::string model;
  std::string expected;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class NambModelBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(NambModelBlock, IsPackedFieldByField) {
  const Json model = Json::parse(GetParam().model);
  EXPECT_EQ(written([&](BinaryWriter& w) { write_model_block(w, model); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Architectures, NambModelBlock,
    ::testing::Values(
        BlockCase{"Lstm", R"({"architecture":"LSTM","config":{"num_layers":1,"input_size":1,"hidden_size":24}})",
                  "02 00 0a 00 01 00 01 00 18 00 01 01 00 00"},
        BlockCase{"ConvNet",
                  R"({"architecture":"ConvNet","config":{"channels":16,"batchnorm":true,"dilations":[1,2,4],
                      "activation":"Tanh"}})",
                  "01 00 16 00 10 00 01 03 01 00 01 01 00 00 01 00 00 00 02 00 00 00 04 00 00 00"},
        BlockCase{"BooleansAndFractionsInInt32FieldsKeepTheirOldBytes",
                  R"({"architecture":"ConvNet","config":{"channels":16.7,"batchnorm":false,"dilations":[true,2.9,-3],
                      "activation":"ReLU","in_channels":2}})",
                  "01 00 16 00 10 00 00 03 01 00 02 01 03 00 01 00 00 00 02 00 00 00 fd ff ff ff"},
        BlockCase{"WaveNetLayerArrayWithPerLayerGating",
                  R"({"architecture":"WaveNet","config":{"head":null,"layers":[{"input_size":1,"condition_size":1,
                      "head_size":2,"channels":3,"kernel_size":3,"dilations":[1,2],"activation":"Tanh",
                      "gating_mode":["gated","none"],"head_bias":true}]}})",
                  "03 00 56 00 01 00 01 00 "
                  "01 00 01 00 02 00 03 00 03 00 01 00 01 02 01 00 01 00 01 01 00 00 00 03 00 01 00 00 "
                  "00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 "
                  "00 00 01 00 01 00 00 00 02 00 00 00 03 00 03 00 00 00 00 00 01 00 06 00 00 00"},
        BlockCase{"WaveNetHeadObjectFormAndExplicitOneByOnes",
                  R"({"architecture":"WaveNet","config":{"layers":[{"input_size":1,"condition_size":1,
                      "head":{"out_channels":4,"kernel_size":2,"bias":false},"channels":3,"bottleneck":2,
                      "kernel_sizes":[5],"dilations":[7],"activation":["ReLU"],"gating_mode":"blended",
                      "secondary_activation":["Softsign"],"groups_input":1,"groups_input_mixin":1,
                      "layer1x1":{"active":false,"groups":1},"head1x1":{"active":true,"out_channels":5,"groups":1}}]}})",
                  "03 00 4b 00 01 00 01 00 "
                  "01 00 01 00 04 00 03 00 02 00 02 00 00 01 01 00 01 00 00 01 00 00 01 05 00 01 00 00 "
                  "00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 "
                  "00 00 01 00 07 00 00 00 05 00 03 00 02 0a 00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ActivationCase {
  const char* name;
  std::string activation;
  std::string expected;
};
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class NambActivation : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(NambActivation, IsTypeCountAndParameters) {
  const Json activation = Json::parse(GetParam().activation);
  EXPECT_EQ(written([&](BinaryWriter& w) { write_activation_config(w, activation); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NambActivation,
    ::testing::Values(
        ActivationCase{"LeakyHardtanhByNameHasItsFourDefaults", R"("LeakyHardtanh")",
                       "09 04 00 00 80 bf 00 00 80 3f 0a d7 23 3c 0a d7 23 3c"},
        ActivationCase{"LeakyHardTanhSpellingIsTheSame", R"("LeakyHardTanh")",
                       "09 04 00 00 80 bf 00 00 80 3f 0a d7 23 3c 0a d7 23 3c"},
        ActivationCase{"LeakyReluObjectCarriesItsDefaultSlope", R"({"type":"LeakyReLU"})", "04 01 0a d7 23 3c"},
        ActivationCase{"LeakyReluByNameCarriesNone", R"("LeakyReLU")", "04 00"},
        ActivationCase{"PreluSingleSlope", R"({"type":"PReLU","negative_slope":0.5})", "05 01 00 00 00 3f"},
        ActivationCase{"PreluSlopeList", R"({"type":"PReLU","negative_slopes":[0.5,0.25]})",
                       "05 02 00 00 00 3f 00 00 80 3e"},
        ActivationCase{"PreluWithoutSlopes", R"({"type":"PReLU"})", "05 00"},
        ActivationCase{"Softsign", R"("Softsign")", "0a 00"},
        ActivationCase{"FasttanhObject", R"({"type":"Fasttanh"})", "02 00"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FilmCase {
  const char* name;
  std::string layerArray;
  std::string expected;
};
void PrintTo(const FilmCase& c, std::ostream* os) { *os << c.name; }

class NambFilm : public ::testing::TestWithParam<FilmCase> {};

TEST_P(NambFilm, IsFlagsZeroAndGroups) {
  const Json array = Json::parse(GetParam().layerArray);
  EXPECT_EQ(written([&](BinaryWriter& w) { write_film_params(w, array, "conv_pre_film"); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NambFilm,
    ::testing::Values(FilmCase{"Absent", R"({})", "00 00 01 00"},
                      FilmCase{"False", R"({"conv_pre_film":false})", "00 00 01 00"},
                      FilmCase{"EmptyObjectIsActiveWithShift", R"({"conv_pre_film":{}})", "03 00 01 00"},
                      FilmCase{"ActiveWithoutShiftInTwoGroups",
                               R"({"conv_pre_film":{"active":true,"shift":false,"groups":2}})", "01 00 02 00"},
                      FilmCase{"ShiftOnly", R"({"conv_pre_film":{"active":false}})", "02 00 01 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NambMetadata, VersionPartsMissingAreZeroAndAnAbsentSampleRateIsMinusOne) {
  const Json model = Json::parse(R"({"version":"0.5"})");
  const std::string bytes = written([&](BinaryWriter& w) { write_metadata_block(w, model); });
  EXPECT_EQ(bytes.substr(0, 8), "00 05 00");
  EXPECT_EQ(bytes.substr(4 * 3, 8 * 3 - 1), "00 00 00 00 00 00 f0 bf") << bytes;
}

TEST(NambMetadata, FlagsOnlyForLevelsThatArePresentAndNotNull) {
  const Json model = Json::parse(R"({"version":"1.2.3","sample_rate":44100,
      "metadata":{"loudness":-20.0,"input_level_dbu":null,"output_level_dbu":12.5}})");
  BinaryWriter writer;
  write_metadata_block(writer, model);
  const std::vector<std::uint8_t>& bytes = writer.bytes();
  ASSERT_EQ(bytes.size(), kMetadataBlockSize);
  EXPECT_EQ(hexOf(bytes, 0, 4), "01 02 03 05");
  EXPECT_EQ(hexOf(bytes, 4, 8), "00 00 00 00 80 88 e5 40");   // 44100.0
  EXPECT_EQ(hexOf(bytes, 12, 8), "00 00 00 00 00 00 34 c0");  // -20.0
  EXPECT_EQ(hexOf(bytes, 20, 8), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(hexOf(bytes, 28, 8), "00 00 00 00 00 00 29 40");  // 12.5

  BinaryWriter nullMetadata;
  write_metadata_block(nullMetadata, Json::parse(R"({"version":"0.5.4","metadata":null})"));
  EXPECT_EQ(nullMetadata.bytes()[3], 0);
}

TEST(NambLayerArray, RecordIsSixtyPlusElevenBytesPerLayer) {
  for (int layers : {1, 4, 10}) {
    Json dilations = Json::array();
    for (int i = 0; i < layers; ++i) dilations.push_back(1 << i);
    BinaryWriter writer;
    write_model_block(writer, waveNet(layerArray(R"({"dilations":)" + dilations.dump() + "}")));
    EXPECT_EQ(writer.size(), 4u + 4u + 60u + 11u * static_cast<unsigned>(layers)) << layers << " layers";
  }
}

TEST(NambLayerArray, GatedLayerWithoutSecondaryGetsSigmoidAndUngatedGetsZeros) {
  BinaryWriter gated;
  write_model_block(gated, waveNet(layerArray(R"({"gated":true})")));
  EXPECT_EQ(hexOf(gated.bytes(), gated.size() - 6), "01 01 06 00 06 00");
  BinaryWriter none;
  write_model_block(none, waveNet(layerArray(R"({"gating_mode":"none","secondary_activation":"ReLU"})")));
  EXPECT_EQ(hexOf(none.bytes(), none.size() - 6), "00 00 00 00 00 00");
}

TEST(NambLayerArray, ConditionModelBlockSitsInsideAndItsLengthCountsOnlyItsConfig) {
  Json condition = waveNet(layerArray());
  condition["weights"] = Json::array({1.0, 2.0});
  Json model = waveNet(layerArray(R"({"condition_size":2})"));
  model["config"]["condition_dsp"] = condition;
  model["weights"] = Json::array({3.0});

  BinaryWriter conditionBlock;
  write_model_block(conditionBlock, condition);
  BinaryWriter block;
  write_model_block(block, model);
  // arch, 0, L, in_channels, head, count, has condition, weight count, metadata, nested block, record
  ASSERT_EQ(block.size(), 4 + 4 + 4 + kMetadataBlockSize + conditionBlock.size() + 60 + 22);
  EXPECT_EQ(u16At(block.bytes(), 2), block.size() - 4);
  EXPECT_EQ(hexOf(block.bytes(), 4, 8), "01 00 01 01 02 00 00 00");
  const std::size_t nested = 12 + kMetadataBlockSize;
  EXPECT_EQ(u16At(block.bytes(), nested + 2), conditionBlock.size() - 4);

  std::vector<float> weights;
  collect_weights(model, weights);
  EXPECT_EQ(weights, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST(NambLayerArray, NonNullHeadIsWrittenWithAWarning) {
  Json model = waveNet(layerArray());
  model["config"]["head"] = Json::object();
  ::testing::internal::CaptureStderr();
  BinaryWriter writer;
  write_model_block(writer, model);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: model has a 'head' config which is not yet implemented in NeuralAmpModelerCore; the model will "
            "convert but will fail to load at runtime.\n");
  EXPECT_EQ(writer.bytes()[5], 1);
}

struct RefusalCase {
  const char* name;
  Json model;
  std::string message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

Json bigWaveNet() {
  Json layers = Json::array();
  Json dilations = Json::array();
  for (int i = 0; i < 200; ++i) dilations.push_back(1);
  for (int i = 0; i < 30; ++i) layers.push_back(layerArray(R"({"dilations":)" + dilations.dump() + "}"));
  return modelOf("WaveNet", Json{{"layers", layers}});
}

Json nestedConditions(int depth) {
  Json model = waveNet(layerArray());
  for (int i = 0; i < depth; ++i) {
    Json outer = waveNet(layerArray());
    outer["config"]["condition_dsp"] = model;
    model = outer;
  }
  return model;
}

Json with(Json model, const std::string& pointer, const Json& value) {
  model[Json::json_pointer(pointer)] = value;
  return model;
}

Json without(Json model, const std::string& pointer) {
  const Json::json_pointer path(pointer);
  model[path.parent_pointer()].erase(path.back());
  return model;
}

Json manySlopes() {
  Json slopes = Json::array();
  for (int i = 0; i < 256; ++i) slopes.push_back(0.1);
  return Json{{"type", "PReLU"}, {"negative_slopes", slopes}};
}

Json manyDilations() {
  Json dilations = Json::array();
  for (int i = 0; i < 300; ++i) dilations.push_back(1);
  return dilations;
}

class NambRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NambRefusal, FailsNamingTheCause) {
  try {
    build_namb(GetParam().model);
    FAIL() << "converted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

const Json kWave = waveNet(layerArray());
const Json kLstm = modelOf("LSTM", Json{{"num_layers", 1}, {"input_size", 1}, {"hidden_size", 24}});

INSTANTIATE_TEST_SUITE_P(
    Texts, NambRefusal,
    ::testing::Values(
        RefusalCase{"UnknownArchitecture", modelOf("Transformer", Json::object()), "Unknown architecture: Transformer"},
        RefusalCase{"MissingArchitecture", without(kLstm, "/architecture"), "type must be string, but is null"},
        RefusalCase{"ConfigTooLarge", bigWaveNet(), "Config too large for uint16"},
        RefusalCase{"TooManyActivationParameters", with(kWave, "/config/layers/0/activation", manySlopes()),
                    "Activation has too many parameters (max 255)"},
        RefusalCase{"InvalidGatingMode", with(kWave, "/config/layers/0/gating_mode", "sometimes"),
                    "Invalid gating_mode: sometimes"},
        RefusalCase{"NoKernelSize", without(kWave, "/config/layers/0/kernel_size"),
                    "Layer array missing kernel_size or kernel_sizes"},
        RefusalCase{"KernelSizesOfAnotherLength", with(kWave, "/config/layers/0/kernel_sizes", Json::array({3})),
                    "kernel_sizes length does not match dilations length"},
        RefusalCase{"NoHead", without(kWave, "/config/layers/0/head_size"),
                    "Layer array missing 'head' or 'head_size'/'head_bias'"},
        RefusalCase{"TextWhereANumberBelongs", with(kWave, "/config/layers/0/channels", "16"),
                    "type must be number, but is string"},
        RefusalCase{"UnknownActivation", with(kWave, "/config/layers/0/activation", "Swish"),
                    "Unknown activation type: Swish"},
        RefusalCase{"ActivationNeitherTextNorObject", with(kWave, "/config/layers/0/activation", 3),
                    "Invalid activation config: expected string or object"},
        RefusalCase{"MissingRequiredKey", without(kLstm, "/config/hidden_size"), "'hidden_size'"},
        RefusalCase{"MissingVersion", without(kLstm, "/version"), "'version'"},
        RefusalCase{"MissingHeadBias", without(kWave, "/config/layers/0/head_bias"), "'head_bias'"},
        RefusalCase{"Uint16Overflow", with(kLstm, "/config/hidden_size", 70000),
                    "hidden_size = 70000 does not fit the format's uint16 field"},
        RefusalCase{"NegativeIntoUnsigned", with(kLstm, "/config/num_layers", -1),
                    "num_layers = -1 does not fit the format's uint16 field"},
        RefusalCase{"Uint8Overflow", with(kLstm, "/config/in_channels", 256),
                    "in_channels = 256 does not fit the format's uint8 field"},
        RefusalCase{"Int32Overflow", with(kWave, "/config/layers/0/dilations", Json::array({1, 3000000000LL})),
                    "dilations = 3000000000 does not fit the format's int32 field"},
        RefusalCase{"FractionOutsideInt32", with(kWave, "/config/layers/0/dilations", Json::array({1, -3e9})),
                    "does not fit the format's int32 field"},
        RefusalCase{"ThreeHundredLayersInOneArray", with(kWave, "/config/layers/0/dilations", manyDilations()),
                    "dilations has 300 entries; the format's count holds at most 255"},
        RefusalCase{"VersionPartOverAByte", with(kLstm, "/version", "0.300.0"),
                    "version = \"0.300.0\" does not fit the format's uint8 field"},
        RefusalCase{"ActivationArrayOfAnotherLength",
                    with(kWave, "/config/layers/0/activation", Json::array({"Tanh"})),
                    "'activation' has 1 entries for 2 layers"},
        RefusalCase{"GatingArrayOfAnotherLength",
                    with(kWave, "/config/layers/0/gating_mode", Json::array({"none", "none", "none"})),
                    "'gating_mode' has 3 entries for 2 layers"},
        RefusalCase{"SecondaryArrayTooShort",
                    with(with(kWave, "/config/layers/0/gating_mode", "gated"),
                         "/config/layers/0/secondary_activation", Json::array({"Sigmoid"})),
                    "'secondary_activation' has 1 entries for 2 layers"},
        RefusalCase{"FilmTrue", with(kWave, "/config/layers/0/conv_pre_film", true),
                    "cannot use value() with boolean"},
        RefusalCase{"ConditionNestedTooDeep", nestedConditions(5), "condition_dsp nested deeper than 4 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NambRefusal, ConditionNestedFourDeepIsWritten) { EXPECT_NO_THROW(build_namb(nestedConditions(4))); }

}  // namespace
}  // namespace nam::namb
