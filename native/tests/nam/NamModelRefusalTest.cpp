// Models the renderer refuses, each with an error that names the cause, and
// nothing allocated for sizes beyond the limits.

#include <gtest/gtest.h>

#include <fstream>

#include "NamTestSupport.h"
#include "audio/nam/NamModel.h"

namespace nam {
namespace {

Json base() { return test::fixtureJson("wavenet.nam"); }

Json with(Json model, const std::string& pointer, const Json& value) {
  model[Json::json_pointer(pointer)] = value;
  return model;
}

Json withoutLastWeight() {
  Json model = base();
  model["weights"].erase(model["weights"].size() - 1);
  return model;
}

Json withExtraWeight() {
  Json model = base();
  model["weights"].push_back(0.5);
  return model;
}

// One layer of one channel, conditioned on `conditionSize` channels.
Json tinyWaveNet(int conditionSize, int headSize) {
  Json array = {{"input_size", 1}, {"condition_size", conditionSize}, {"head_size", headSize}, {"channels", 1},
                {"kernel_size", 1}, {"dilations", {1}}, {"activation", "Tanh"}, {"head_bias", false}};
  return {{"version", "0.6.0"}, {"architecture", "WaveNet"}, {"config", {{"layers", {array}}}},
          {"weights", std::vector<float>(static_cast<std::size_t>(6 + conditionSize + headSize), 0.1f)}};
}

// A model whose condition model has its own condition model, `depth` deep.
Json nestedConditions(int depth) {
  Json condition = tinyWaveNet(1, 2);
  for (int level = 1; level < depth; ++level) {
    Json outer = tinyWaveNet(2, 2);
    outer["config"]["condition_dsp"] = condition;
    condition = outer;
  }
  Json model = tinyWaveNet(2, 1);
  model["config"]["condition_dsp"] = condition;
  return model;
}

Json manyArrays() {
  Json model = base();
  Json arrays = Json::array();
  for (int i = 0; i < 17; ++i) arrays.push_back(model["config"]["layers"][0]);
  model["config"]["layers"] = arrays;
  return model;
}

Json lstm(const std::string& key, const Json& value) {
  return with(test::fixtureJson("lstm.nam"), "/config/" + key, value);
}

struct Refusal {
  const char* name;
  Json model;
  std::string message;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class NamRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NamRefusal, NamesTheCause) {
  try {
    NamModel::fromDocument(GetParam().model);
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, NamRefusal,
    ::testing::Values(
        Refusal{"TextWeights", with(base(), "/weights/3", "0.5"), "weights: [json.exception.type_error.302] type must be number, but is string"},
        Refusal{"OneWeightShort", withoutLastWeight(), "expected 131 weights, found 130"},
        Refusal{"OneWeightExtra", withExtraWeight(), "expected 131 weights, found 132"},
        Refusal{"InfiniteWeight", with(base(), "/weights/5", 1e39), "weights[5] is not finite"},
        Refusal{"MillionChannels", with(base(), "/config/layers/0/channels", 1000000),
                "config.layers[0].channels = 1000000 is outside 1..256"},
        Refusal{"BillionDilation", with(base(), "/config/layers/0/dilations/1", 1000000000),
                "config.layers[0].dilations[1] = 1000000000 is outside 1..262144"},
        Refusal{"ReceptiveFieldOverTheLimit", with(base(), "/config/layers/0/dilations", Json::array({200000, 200000})),
                "receptive field of 800017 frames is over the limit of 262144"},
        Refusal{"KernelZero", with(base(), "/config/layers/0/kernel_size", 0), "kernel_size = 0 is outside 1..64"},
        Refusal{"FractionalChannels", with(base(), "/config/layers/0/channels", 2.5), "expected a whole number, found 2.5"},
        Refusal{"SeventeenArrays", manyArrays(), "config.layers must be a list of 1 to 16 layer arrays"},
        Refusal{"ConditionModelsFiveDeep", nestedConditions(5), "condition_dsp nested deeper than 4 levels"},
        Refusal{"UnknownActivation", with(base(), "/config/layers/1/activation", "Swish"), "Unknown activation type: Swish"},
        Refusal{"VersionTooNew", with(base(), "/version", "0.9.0"), "unsupported model version 0.9.0"},
        Refusal{"VersionTooOld", with(base(), "/version", "0.4.2"), "unsupported model version 0.4.2"},
        Refusal{"UnknownArchitecture", with(base(), "/architecture", "Transformer"), "Unknown architecture: Transformer"},
        Refusal{"WaveNetHead", with(base(), "/config/head", Json::object()), "config.head: a WaveNet head is not supported"},
        Refusal{"Bottleneck", with(base(), "/config/layers/0/bottleneck", 2), "bottleneck: a bottleneck narrower"},
        Refusal{"GroupedInput", with(base(), "/config/layers/0/groups_input", 3), "groups_input: grouped convolution"},
        Refusal{"InactiveLayer1x1", with(base(), "/config/layers/0/layer1x1", Json{{"active", false}, {"groups", 1}}),
                "an inactive layer1x1 is not supported"},
        Refusal{"ActiveHead1x1", with(base(), "/config/layers/0/head1x1", Json{{"active", true}, {"out_channels", 3}, {"groups", 1}}),
                "an active head1x1 is not supported"},
        Refusal{"ActiveFilm", with(base(), "/config/layers/0/conv_pre_film", Json::object()), "conv_pre_film: FiLM is not supported"},
        Refusal{"ArraysThatDoNotChain", with(base(), "/config/layers/1/input_size", 2),
                "config.layers[1].input_size = 2 but its input has 3 channels"},
        Refusal{"PReluSlopesForOtherChannels",
                with(base(), "/config/layers/0/activation", Json{{"type", "PReLU"}, {"negative_slopes", {0.1, 0.2}}}),
                "PReLU has 2 slopes for 3 channels"},
        Refusal{"LstmHiddenOverTheLimit", lstm("hidden_size", 513), "config.hidden_size = 513 is outside 1..512"},
        Refusal{"LstmStereoInput", lstm("input_size", 2), "config.input_size = 2 is outside 1..1"},
        Refusal{"MissingConfigKey", with(base(), "/config/layers/0/head_bias", nullptr), "head_bias: expected true or false"},
        Refusal{"SampleRateText", with(base(), "/sample_rate", "48k"), "sample_rate must be a finite number"},
        Refusal{"NotAnObject", Json::array({1, 2}), "model must be a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NamRefusal, OkConditionModelsFourDeep) { EXPECT_NO_THROW(NamModel::fromDocument(nestedConditions(4))); }

TEST(NamRefusal, InactiveFilmAndDefaultOptionsAreRendered) {
  Json model = with(base(), "/config/layers/0/conv_pre_film", false);
  model = with(model, "/config/layers/0/conv_post_film", Json{{"active", false}});
  model = with(model, "/config/layers/0/layer1x1", Json{{"active", true}, {"groups", 1}});
  model = with(model, "/config/layers/0/head1x1", Json{{"active", false}, {"out_channels", 3}, {"groups", 1}});
  model = with(model, "/config/layers/0/bottleneck", 3);
  EXPECT_NO_THROW(NamModel::fromDocument(model));
}

class NamFileRefusal : public ::testing::Test {
protected:
  test::ScratchFolder folder;
};

TEST_F(NamFileRefusal, TruncatedJsonIsAParseError) {
  const std::string text = base().dump();
  test::writeText(folder / "cut.nam", text.substr(0, text.size() / 2));
  EXPECT_THROW(
      {
        try {
          NamModel::load((folder / "cut.nam").string());
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("Error parsing JSON: "), std::string::npos) << e.what();
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(NamFileRefusal, EightyMegabyteFileIsRefusedUnread) {
  const auto big = folder / "big.nam";
  { std::ofstream(big) << base().dump(); }
  std::filesystem::resize_file(big, 80'000'000);
  try {
    NamModel::load(big.string());
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), big.string() + " is larger than 64 MiB");
  }
}

TEST_F(NamFileRefusal, MissingFileCannotBeOpened) {
  EXPECT_THROW(NamModel::load((folder / "none.nam").string()), std::runtime_error);
}

TEST(NamRateOfTheFile, AbsurdSampleRateIsTheCallersToRefuse) {
  // The renderer renders at whatever rate it is fed; the capture checks the
  // rate against what it can resample to.
  auto model = NamModel::fromDocument(with(base(), "/sample_rate", 1e12));
  EXPECT_EQ(model->expectedSampleRate(), 1e12);
  model->reset(48000, 64);
  std::vector<float> samples(64, 0.1f);
  model->process(samples.data(), samples.data(), 64);
  for (float s : samples) EXPECT_TRUE(std::isfinite(s));
}

}  // namespace
}  // namespace nam
