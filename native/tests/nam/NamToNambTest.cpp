// ".nam" to ".namb" conversion through the library's exports: output names,
// the slimmable container's choice, failures in the log, and a target that
// survives every failure.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "NamTestSupport.h"
#include "ZrUSBTools.h"
#include "audio/nam/NamToNamb.h"
#include "audio/nam/NambWriter.h"
#include "link/Utf8Text.h"
#include "link/ZrFileLog.h"

namespace nam {
namespace {

using test::ScratchFolder;

// A one-layer LSTM with `hidden_size` 1 and 16 weights, small enough to convert quickly, carrying
// its own `sample_rate` of 48000.
const char* kLstm = R"({"version":"0.5.4","architecture":"LSTM","config":{"num_layers":1,"input_size":1,
    "hidden_size":1},"weights":[0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2,0.0,0.0,0.5,0.25],"sample_rate":48000})";

using test::logText;

// Searches the whole log, so a line logged by an earlier test in this process also counts.
bool logged(const std::string& line) { return logText().find(line) != std::string::npos; }

std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // Assembles a little-endian 32-bit value. The top byte is widened to `uint32_t` first because an
  // int shifted left by 24 overflows for bytes of 0x80 and above. For example, bytes 2C 01 00 00
  // give 300.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::vector<float> weightsOf(const std::vector<std::uint8_t>& namb) {
  // Reads the weight offset and count from their header fields, then copies that many floats
  // starting at the offset.
  const std::uint32_t offset = u32At(namb, namb::kWeightsOffsetOffset);
  std::vector<float> weights(u32At(namb, namb::kWeightCountOffset));
  std::memcpy(weights.data(), namb.data() + offset, weights.size() * sizeof(float));
  return weights;
}

std::vector<float> asFloats(const Json& weights) {
  std::vector<float> values;
  // Each JSON number is narrowed from double to float, matching the float32 weights the file
  // stores.
  for (const Json& w : weights) values.push_back(static_cast<float>(w.get<double>()));
  return values;
}

TEST(NamToNamb, NullAndEmptyPathsFailWithTheirLogLines) {
  // A null pointer and an empty path each produce their own log line.
  EXPECT_EQ(convertNamToNamb(nullptr), nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: null path\n"));
  EXPECT_EQ(convertNamToNambWithSlim("", 0.5), nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: input path is empty\n"));
}

TEST(NamToNamb, OutputNameReplacesTheFileNamesLastExtensionOnly) {
  // Only the last extension of the file name is replaced. Dots in folder names (`rev.2`, `a.b\`)
  // are left alone, backslashes count as separators, and a name without an extension gets `.namb`
  // appended.
  const std::pair<std::string, std::string> cases[] = {
      {"dir/amp.nam", "dir/amp.namb"},     {"amp.json", "amp.namb"},         {"models/amp", "models/amp.namb"},
      {"rev.2/amp", "rev.2/amp.namb"},     {"a.b\\amp", "a.b\\amp.namb"},    {"c:\\m\\amp.nam", "c:\\m\\amp.namb"},
      {"amp.tar.nam", "amp.tar.namb"},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(nambPathFor(input), output) << input;
}

TEST(NamToNamb, WritesBesideTheInputAndReturnsTheSuffix) {
  ScratchFolder folder;
  const Json model = Json::parse(kLstm);
  for (const auto& [input, output] : {std::pair{"dir/amp.nam", "dir/amp.namb"}, std::pair{"models/amp", "models/amp.namb"},
                                      std::pair{"rev.2/amp", "rev.2/amp.namb"}, std::pair{"amp.json", "amp.namb"}}) {
    // Some inputs sit in subfolders, which must exist before the model is written there.
    std::filesystem::create_directories((folder / input).parent_path());
    test::writeText(folder / input, model.dump());
    const char* result = convertNamToNamb((folder / input).string().c_str());
    ASSERT_NE(result, nullptr) << input << "\n" << logText();
    // The return value is only the suffix, not the output path.
    EXPECT_STREQ(result, ".namb");
    // The file must equal, byte for byte, what `build_namb` makes from the same document.
    EXPECT_EQ(test::readBytes(folder / output), namb::build_namb(model)) << output;
  }
}

// Builds a `SlimmableContainer` of LSTM copies whose first weight equals their index, so the
// output shows which submodel was chosen. The submodels lose their `sample_rate`, and the
// container carries 44100.
Json container(const std::vector<double>& maxValues) {
  Json submodels = Json::array();
  for (std::size_t i = 0; i < maxValues.size(); ++i) {
    Json model = Json::parse(kLstm);
    model.erase("sample_rate");
    model["weights"][0] = static_cast<double>(i);  // tells the submodels apart
    submodels.push_back(Json{{"max_value", maxValues[i]}, {"model", model}});
  }
  return Json{{"version", "0.7.0"}, {"architecture", "SlimmableContainer"}, {"sample_rate", 44100},
              {"config", {{"submodels", submodels}}}};
}

TEST(NamToNamb, ContainerGivesTheFirstSubmodelAboveSlimElseTheLast) {
  ScratchFolder folder;
  test::writeText(folder / "slim.nam", container({0.25, 0.5, 1.0}).dump());
  // A slim equal to a `max_value` moves on to the next submodel (0.25 gives index 1), so the
  // choice is the first `max_value` strictly above slim. Any slim at or above every `max_value`
  // gets the last submodel (2.0 gives index 2).
  const struct {
    double slim;
    int index;
    const char* line;
  } cases[] = {
      {0.0, 0, "SlimmableContainer: slim=0 -> submodel[0] (max_value=0.25)\n"},
      {0.25, 1, "SlimmableContainer: slim=0.25 -> submodel[1] (max_value=0.5)\n"},
      {0.6, 2, "SlimmableContainer: slim=0.6 -> submodel[2] (max_value=1)\n"},
      {2.0, 2, "SlimmableContainer: slim=2 -> submodel[2] (max_value=1)\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    ASSERT_NE(convertNamToNambWithSlim((folder / "slim.nam").string().c_str(), c.slim), nullptr) << logText();
    // The choice is announced on stderr and must match this line exactly.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    const std::vector<std::uint8_t> namb = test::readBytes(folder / "slim.namb");
    EXPECT_EQ(weightsOf(namb)[0], static_cast<float>(c.index)) << "slim " << c.slim;
    // The submodel has no sample rate of its own: the container's is written.
    double rate = 0;
    // The sample rate is read as a double 4 bytes past the header.
    std::memcpy(&rate, namb.data() + namb::kHeaderSize + 4, sizeof rate);
    EXPECT_EQ(rate, 44100.0);
  }
}

TEST(NamToNamb, ContainerWithoutItsKeysFailsNamingThem) {
  ScratchFolder folder;
  Json noMaxValue = container({0.5});
  noMaxValue["config"]["submodels"][0].erase("max_value");
  Json noModel = container({0.5});
  noModel["config"]["submodels"][0].erase("model");
  Json textMaxValue = container({0.5});
  textMaxValue["config"]["submodels"][0]["max_value"] = "0.5";
  Json nested = container({0.5});
  nested["config"]["submodels"][0]["model"] = container({0.5});
  // A container nested inside a container is refused as an unknown architecture rather than being
  // unwrapped.
  const std::pair<Json, std::string> cases[] = {
      {Json{{"version", "0.7.0"}, {"architecture", "SlimmableContainer"}}, "SlimmableContainer: missing 'config'"},
      {Json{{"architecture", "SlimmableContainer"}, {"config", Json::object()}},
       "SlimmableContainer: 'submodels' must be a non-empty array"},
      {container({}), "SlimmableContainer: 'submodels' must be a non-empty array"},
      {noMaxValue, "SlimmableContainer: submodel 0 has no 'max_value'"},
      {noModel, "SlimmableContainer: submodel 0 has no 'model'"},
      {textMaxValue, "SlimmableContainer: submodel 0's 'max_value' must be a number"},
      {nested, "Unknown architecture: SlimmableContainer"},
  };
  for (const auto& [model, reason] : cases) {
    test::writeText(folder / "bad.nam", model.dump());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(convertNamToNamb((folder / "bad.nam").string().c_str()), nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: " + reason + "\n")) << reason;
  }
}

TEST(NamToNamb, TextThatIsNotJsonAndAMissingFileAreLogged) {
  ScratchFolder folder;
  test::writeText(folder / "text.nam", "this is not a model");
  EXPECT_EQ(convertNamToNamb((folder / "text.nam").string().c_str()), nullptr);
  // Only the start of the parser's message is matched, because the rest describes the parse
  // position.
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: Error parsing JSON: [json.exception.parse_error.101]"));

  const std::string missing = (folder / "missing.nam").string();
  EXPECT_EQ(convertNamToNamb(missing.c_str()), nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: cannot open " + missing + "\n"));
}

// A file whose bytes are not UTF-8 where the JSON reader stops: its failure
// message quotes them, and the log line must read them as text, not as the
// length of something else.
struct BrokenText {
  // The parameter's name, used as the test's suffix.
  const char* what;
  // The exact bytes written as the model file.
  std::string contents;
};

class BrokenUtf8File : public ::testing::TestWithParam<BrokenText> {};

// What a conversion of `file` that must fail adds to the log.
std::string failedConversionLog(const std::filesystem::path& file) {
  // Records the log size first, so the return value holds only this conversion's lines.
  const std::size_t before = logText().size();
  EXPECT_EQ(convertNamToNamb(file.string().c_str()), nullptr) << file;
  return logText().substr(before);
}

TEST_P(BrokenUtf8File, FailsWithALogLineOfValidText) {
  ScratchFolder folder;
  test::writeText(folder / "broken.nam", GetParam().contents);
  const std::string added = failedConversionLog(folder / "broken.nam");
  EXPECT_NE(added.find("[NAMB] convertNamToNamb failed: "), std::string::npos) << added;
  // The added lines must be valid UTF-8 even though the file's bytes were not.
  EXPECT_TRUE(zr::isCheckedUtf8(added)) << added;
}

INSTANTIATE_TEST_SUITE_P(
    Contents, BrokenUtf8File,
    ::testing::Values(BrokenText{"LeadF0AfterTheBrace", "{\xF0"}, BrokenText{"StrayContinuation", "{\x80"},
                      BrokenText{"LeadC0", "{\xC0"}, BrokenText{"LeadE0", "{\xE0"},
                      BrokenText{"InAKey", "{\"arch\xF0itecture\":1}"}, BrokenText{"InAValue", "{\"version\":\"0.\xE0\"}"},
                      BrokenText{"Overlong", "{\"\xC0\xAF\":1}"}, BrokenText{"NulInAKey", std::string("{\"a\0b\":1}", 9)}),
    [](const ::testing::TestParamInfo<BrokenText>& info) { return info.param.what; });

// A path through the C interface that is not UTF-8: refused, and logged as text.
TEST(NamToNamb, APathThatIsNotUtf8IsRefusedAndLoggedAsText) {
  ScratchFolder folder;
  // The file name carries the byte F0, so the path handed to the C interface is not valid UTF-8.
  test::writeText(folder / "amp\xF0.nam", kLstm);
  const std::string added = failedConversionLog(folder / "amp\xF0.nam");
  EXPECT_NE(added.find("is not UTF-8"), std::string::npos) << added;
  EXPECT_TRUE(zr::isCheckedUtf8(added)) << added;
}

TEST(NamToNamb, InputOverSixtyFourMebibytesIsRefusedUnread) {
  ScratchFolder folder;
  const auto big = folder / "big.nam";
  { std::ofstream(big) << ' '; }
  // One byte over the limit is enough to be refused without the file being read.
  std::filesystem::resize_file(big, kMaxModelFileBytes + 1);  // sparse
  EXPECT_EQ(convertNamToNamb(big.string().c_str()), nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: " + big.string() + " is larger than 64 MiB\n"));
}

TEST(NamToNamb, DeeplyNestedJsonIsRefused) {
  ScratchFolder folder;
  // 100000 nested arrays, far past the 256-level limit the log names.
  test::writeText(folder / "deep.nam", std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(convertNamToNamb((folder / "deep.nam").string().c_str()), nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: JSON nested deeper than 256 levels\n"));
}

class PreviousOutput : public ::testing::Test {
protected:
  ScratchFolder folder;
  // Stands in as an earlier output file that failures must leave unchanged.
  std::vector<std::uint8_t> previous{'o', 'l', 'd'};

  void SetUp() override {
    // Writes exactly the three bytes as the existing `amp.namb` before each test.
    std::ofstream(folder / "amp.namb", std::ios::binary).write(reinterpret_cast<const char*>(previous.data()), 3);
  }
  void expectUntouched() {
    EXPECT_EQ(test::readBytes(folder / "amp.namb"), previous);
    std::size_t files = 0;
    // Expects two entries, `amp.nam` and `amp.namb`, so any leftover temporary file raises the
    // count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
  }
};

TEST_F(PreviousOutput, SurvivesAModelThatFails) {
  Json model = Json::parse(kLstm);
  // A text `hidden_size` makes the model invalid, so conversion fails before anything is written.
  model["config"]["hidden_size"] = "wide";
  test::writeText(folder / "amp.nam", model.dump());
  EXPECT_EQ(convertNamToNamb((folder / "amp.nam").string().c_str()), nullptr);
  expectUntouched();
}

TEST_F(PreviousOutput, SurvivesAWriteThatFails) {
  // The standard model, whose converted file (about 55 kB) outgrows the limit.
  test::writeText(folder / "amp.nam", test::fixtureJson("wavenet_a1_standard.nam").dump());
  // A file-size limit below the new file's size makes the write fail the way
  // a full disk does. It applies to every file of the process, so it stays
  // above what the log already holds (earlier tests of this process logged
  // too), leaving the log room for the failure's line.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ ends the process by default. Ignoring it makes an oversized write fail with an error
  // instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  // The new limit is 1024 bytes above the log's current size.
  limit.rlim_cur = static_cast<rlim_t>(zr::ZrFileLog::instance().file().getSize()) + 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const char* result = convertNamToNamb((folder / "amp.nam").string().c_str());
  // The limit and the signal handler are restored before any expectation runs, so gtest's output
  // and later tests can write freely.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(logged("[NAMB] convertNamToNamb failed: cannot write " + (folder / "amp.namb").string() + "\n"));
  expectUntouched();
}

TEST_F(PreviousOutput, IsReplacedWholeBySuccess) {
  test::writeText(folder / "amp.nam", kLstm);
  ASSERT_NE(convertNamToNamb((folder / "amp.nam").string().c_str()), nullptr);
  // The old three bytes are gone and the whole file equals the freshly built output.
  EXPECT_EQ(test::readBytes(folder / "amp.namb"), namb::build_namb(Json::parse(kLstm)));
}

TEST(NamToNamb, EveryFixtureConvertsWithItsWeightsAsFloat32) {
  ScratchFolder folder;
  // Each `.nam` fixture is copied into the scratch folder so that its `.namb` is written there,
  // not among the fixtures.
  for (const auto& entry : std::filesystem::directory_iterator(test::fixtureDir())) {
    if (entry.path().extension() != ".nam") continue;
    const std::string name = entry.path().filename().string();
    std::filesystem::copy_file(entry.path(), folder / name);
    ::testing::internal::CaptureStderr();
    const char* result = convertNamToNamb((folder / name).string().c_str());
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(result, nullptr) << name << "\n" << logText();

    Json model = test::fixtureJson(name);
    // The converter's default slim of 0 picks the first submodel, so that submodel's weights are
    // expected.
    if (model["architecture"] == "SlimmableContainer") model = model["config"]["submodels"][0]["model"];
    std::vector<float> expected;
    // A `condition_dsp`'s weights come before the model's own in the file's weight block.
    if (model["config"].contains("condition_dsp")) expected = asFloats(model["config"]["condition_dsp"]["weights"]);
    const std::vector<float> own = asFloats(model["weights"]);
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(weightsOf(test::readBytes(folder / (entry.path().stem().string() + ".namb"))), expected) << name;
  }
}

TEST(NamToNamb, ConditionModelWeightsComeFirst) {
  const Json model = test::fixtureJson("wavenet_condition_dsp.nam");
  const std::vector<float> weights = weightsOf(namb::build_namb(model));
  // 137 weights of the condition model followed by the 147 of the main model.
  ASSERT_EQ(weights.size(), 137u + 147u);
  EXPECT_EQ(weights.front(), static_cast<float>(model["config"]["condition_dsp"]["weights"][0].get<double>()));
  // Index 137 is where the main model's weights begin.
  EXPECT_EQ(weights[137], static_cast<float>(model["weights"][0].get<double>()));
}

TEST(NamToNamb, StandardWaveNetHasItsKnownLayout) {
  const std::vector<std::uint8_t> namb = namb::build_namb(test::fixtureJson("wavenet_a1_standard.nam"));
  // The 16-bit little-endian field at bytes 82 and 83 holds 344 for this fixture.
  EXPECT_EQ(namb[80 + 2] | namb[80 + 3] << 8, 344);
  EXPECT_EQ(u32At(namb, namb::kWeightsOffsetOffset), 428u);
  EXPECT_EQ(namb.size(), 55636u);
  // The size recorded in the header matches the real length of 55636 bytes.
  EXPECT_EQ(u32At(namb, namb::kFileSizeOffset), 55636u);
}

}  // namespace
}  // namespace nam
