// Models the renderer refuses, each with an error that names the cause, and
// nothing allocated for sizes beyond the limits, whether it reads the file or
// is handed the document. The ".namb" converter refuses each of them too, and
// writes nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "NamTestSupport.h"
#include "WaveNetBuilder.h"
#include "audio/nam/NamModel.h"

namespace nam {
namespace {

using test::waveNetOf;
using test::with;

// Each call fetches the WaveNet fixture anew as a value, so a case that edits its copy leaves
// every other case's model untouched.
Json base() { return test::fixtureJson("wavenet.nam"); }

// The two models become `config.submodels[0]` and `config.submodels[1]` in that order, as the
// expected messages of the container cases show.
Json container(const Json& first, const Json& last) { return test::slimmableContainer(first, last); }

// The fixture holds the 131 weights its config needs, so dropping the last leaves 130 and the
// count check reports both numbers.
Json withoutLastWeight() {
  Json model = base();
  // Erasing by index `size() - 1` removes the last weight; on an empty list this index would wrap,
  // but the fixture always has weights.
  model["weights"].erase(model["weights"].size() - 1);
  return model;
}

// One weight past the 131 expected is reported as "found more", without counting the surplus.
Json withExtraWeight() {
  Json model = base();
  model["weights"].push_back(0.5);
  return model;
}

// One layer of one channel, conditioned on `conditionSize` channels.
Json tinyWaveNet(int conditionSize, int headSize) {
  // Kernel 1 and a single dilation keep the receptive field at one frame, so only the condition
  // wiring matters in the models built from this.
  Json array = {{"input_size", 1}, {"condition_size", conditionSize}, {"head_size", headSize}, {"channels", 1},
                {"kernel_size", 1}, {"dilations", {1}}, {"activation", "Tanh"}, {"head_bias", false}};
  // The weight count grows with the condition and head widths, e.g. conditionSize 2 and headSize 1
  // give 6 + 2 + 1 = 9 weights, all 0.1.
  return {{"version", "0.6.0"}, {"architecture", "WaveNet"}, {"config", {{"layers", {array}}}},
          {"weights", std::vector<float>(static_cast<std::size_t>(6 + conditionSize + headSize), 0.1f)}};
}

// A model whose condition model has its own condition model, `depth` deep.
Json nestedConditions(int depth) {
  // The innermost condition model takes one condition channel and gives a head of 2, which is the
  // condition width each outer level expects.
  Json condition = tinyWaveNet(1, 2);
  // The loop runs `depth - 1` times, so with the innermost model the chain holds `depth` condition
  // models: 4 loads and 5 is refused.
  for (int level = 1; level < depth; ++level) {
    // Each wrapper takes 2 condition channels, matching the 2-channel head of the model it wraps.
    Json outer = tinyWaveNet(2, 2);
    outer["config"]["condition_dsp"] = condition;
    condition = outer;
  }
  // The top model has a single head channel, as the renderer accepts only one output channel.
  Json model = tinyWaveNet(2, 1);
  model["config"]["condition_dsp"] = condition;
  return model;
}

// Seventeen copies of the first layer array is one more than the 16 allowed, and the count is
// refused before the copies' channel chaining is checked.
Json manyArrays() {
  Json model = base();
  Json arrays = Json::array();
  for (int i = 0; i < 17; ++i) arrays.push_back(model["config"]["layers"][0]);
  model["config"]["layers"] = arrays;
  return model;
}

// Replaces one key under the LSTM fixture's `config`, e.g. `lstm("num_layers", 65)` sets
// `/config/num_layers` to 65.
Json lstm(const std::string& key, const Json& value) {
  return with(test::fixtureJson("lstm.nam"), "/config/" + key, value);
}

// A post-stack head with one output channel, whose input width, width and kernel list each case
// can push out of range.
Json postHead(int inChannels, int channels, std::vector<int> kernels) {
  return {{"in_channels", inChannels}, {"channels", channels}, {"out_channels", 1}, {"kernel_sizes", kernels},
          {"activation", "Tanh"}};
}

// Two output channels make this a head object that the first array may carry but the last may not,
// since the model has to end in one channel.
Json layerHead(int kernel, int dilation) {
  return {{"out_channels", 2}, {"kernel_size", kernel}, {"head_dilation", dilation}, {"bias", true}};
}

// The base WaveNet conditioned on an LSTM of `outputs` channels (with the
// weights of that many outputs where they are few).
Json lstmCondition(int outputs) {
  Json model = base();
  Json condition = lstm("out_channels", outputs);
  // The hidden size comes from the fixture, so the number of added weights follows whatever the
  // fixture holds.
  const int hidden = condition["config"]["hidden_size"];
  // For each output past the first, `hidden + 1` weights are added, e.g. 3 outputs add 2 * (hidden
  // + 1). Above 256 outputs none are added, because the size is refused before the weights are
  // counted and a million outputs would mean pushing millions of values.
  for (int extra = 0; outputs <= 256 && extra < (outputs - 1) * (hidden + 1); ++extra)
    condition["weights"].push_back(0.1);
  model["config"]["condition_dsp"] = condition;
  return model;
}

// Four layers of 256 channels and kernel 64 (without weights: the sizes are
// refused before the weights are counted).
Json wideArray(int inputSize, int conditionSize, int headSize, int groups) {
  // `groups_input` sets how many groups the input convolution is split into; 1 is one dense group,
  // 256 is one group per channel.
  Json array = {{"input_size", inputSize}, {"condition_size", conditionSize}, {"head_size", headSize},
                {"channels", 256},         {"kernel_size", 64},             {"dilations", {1, 1, 1, 1}},
                {"activation", "Tanh"},    {"head_bias", false},            {"groups_input", groups}};
  return array;
}

// Two arrays of those layers, their convolutions in `groups` groups: 4.3
// million weights a layer as one group, 83,000 depthwise.
Json wideArrays(int groups) {
  // The first array reads the 1-channel input and passes a 256-channel head on, and the second
  // reads its 256 channels and ends in one head channel, so the arrays chain and only the held
  // weight count is wrong. The limit is crossed only at `layers[1]`, so the first array alone
  // stays under it.
  return waveNetOf(Json::array({wideArray(1, 1, 256, groups), wideArray(256, 1, 1, groups)}));
}

// A model and its condition model that each hold 17 million weights: under
// the cap alone, over it together.
Json wideModelWithWideCondition() {
  // The model takes 256 condition channels and the condition model gives a 256-channel head, so
  // the two fit, and only their summed weights exceed the cap at `config.layers[0]`.
  Json model = waveNetOf(Json::array({wideArray(1, 256, 1, 1)}));
  model["config"]["condition_dsp"] = waveNetOf(Json::array({wideArray(1, 1, 256, 1)}));
  return model;
}

// The base WaveNet conditioned on a copy of itself with this sample rate
// (none when null).
Json conditionAtRate(const Json& rate) {
  // The condition model is a copy of the base model, which is at 48000 Hz as the expected messages
  // show.
  Json condition = base();
  // A null rate removes the key rather than storing JSON null, so the case tests a missing rate
  // and not a null one.
  if (rate.is_null())
    condition.erase("sample_rate");
  else
    condition["sample_rate"] = rate;
  return with(base(), "/config/condition_dsp", condition);
}

// A list of `count` dilations that are all 1, e.g. 65 of them to go one past the 64 layers an
// array may hold.
Json dilations(int count) { return Json(std::vector<int>(static_cast<std::size_t>(count), 1)); }

// One refused model: `name` names the test case, `model` is the document, and `message` is the
// renderer's error.
struct Refusal {
  const char* name;
  Json model;
  std::string message;
  // The converter's reason where its format writer finds the fault first,
  // in its own words; else the renderer's.
  std::string conversionMessage = {};
};
// Lets gtest print a failing case by its name instead of dumping the whole document.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Both tests below run once for each `Refusal` listed in the instantiation.
class NamRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NamRefusal, NamesTheCauseReadFromTheFileOrHandedTheDocument) {
  // The helper checks the refusal both when reading a written file and when given the document.
  test::expectRenderRefusal(GetParam().model, GetParam().message);
}

TEST_P(NamRefusal, ConversionFailsNamingTheCauseAndWritesNothing) {
  // An empty `conversionMessage` means the converter fails with the same words as the renderer.
  test::expectConversionRefusal(GetParam().model, GetParam().conversionMessage.empty() ? GetParam().message
                                                                                       : GetParam().conversionMessage);
}

// Each case changes one thing in a loadable model, so the error it expects comes from that change
// alone. Limits are tried past both ends where both can be reached, e.g. kernel 0 and 65 against
// 1..64, and sample rates of zero, negative, just under 8000 and 1e12 against 8000..384000. The
// cases with a bottleneck of 2 expect 101 weights, fewer than the 131 the file holds, so the
// bottleneck is counted before the weights are compared. The name lambda turns each case name into
// the test suffix, so names have to stay unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Models, NamRefusal,
    ::testing::Values(
        Refusal{"TextWeights", with(base(), "/weights/3", "0.5"), "weights: [json.exception.type_error.302] type must be number, but is string",
                "[json.exception.type_error.302] type must be number, but is string"},
        Refusal{"OneWeightShort", withoutLastWeight(), "expected 131 weights, found 130"},
        Refusal{"OneWeightExtra", withExtraWeight(), "expected 131 weights, found more"},
        // Every submodel of a container is read and checked, whichever one
        // the renderer (the last) or the converter (the first) takes.
        Refusal{"FirstSubmodelOneWeightShort", container(withoutLastWeight(), base()),
                "config.submodels[0].model.expected 131 weights, found 130"},
        Refusal{"LastSubmodelOneWeightShort", container(base(), withoutLastWeight()),
                "config.submodels[1].model.expected 131 weights, found 130"},
        Refusal{"FirstSubmodelOneWeightExtra", container(withExtraWeight(), base()),
                "config.submodels[0].model.expected 131 weights, found more"},
        Refusal{"LastSubmodelOneWeightExtra", container(base(), withExtraWeight()),
                "config.submodels[1].model.expected 131 weights, found more"},
        Refusal{"FirstSubmodelKernelZero", container(with(base(), "/config/layers/0/kernel_size", 0), base()),
                "config.submodels[0].model.config.layers[0].kernel_size = 0 is outside 1..64"},
        Refusal{"LastSubmodelKernelZero", container(base(), with(base(), "/config/layers/0/kernel_size", 0)),
                "config.submodels[1].model.config.layers[0].kernel_size = 0 is outside 1..64"},
        Refusal{"FirstSubmodelBillionKernel", container(with(base(), "/config/layers/0/kernel_size", 1000000000), base()),
                "config.submodels[0].model.config.layers[0].kernel_size = 1000000000 is outside 1..64",
                "kernel_size = 1000000000 does not fit the format's uint16 field"},
        Refusal{"LastSubmodelBillionKernel", container(base(), with(base(), "/config/layers/0/kernel_size", 1000000000)),
                "config.submodels[1].model.config.layers[0].kernel_size = 1000000000 is outside 1..64"},
        Refusal{"FirstSubmodelKernelSizesOfOtherLength", container(with(base(), "/config/layers/0/kernel_sizes", {3}), base()),
                "config.submodels[0].model.config.layers[0].kernel_sizes: kernel_sizes length does not match dilations length",
                "kernel_sizes length does not match dilations length"},
        Refusal{"LastSubmodelKernelSizesOfOtherLength", container(base(), with(base(), "/config/layers/0/kernel_sizes", {3})),
                "config.submodels[1].model.config.layers[0].kernel_sizes: kernel_sizes length does not match dilations length"},
        Refusal{"InfiniteWeight", with(base(), "/weights/5", 1e39), "weights[5] is not finite"},
        Refusal{"MillionChannels", with(base(), "/config/layers/0/channels", 1000000),
                "config.layers[0].channels = 1000000 is outside 1..256",
                "channels = 1000000 does not fit the format's uint16 field"},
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
        Refusal{"PostHeadWithoutItsKeys", with(base(), "/config/head", Json::object()), "config.head: missing key 'channels'"},
        Refusal{"PostHeadForOtherInputs", with(base(), "/config/head", postHead(5, 2, {1})),
                "config.head.in_channels must equal the last layer array's head size (1)"},
        Refusal{"PostHeadWithoutKernels", with(base(), "/config/head", postHead(1, 2, {})),
                "config.head.kernel_sizes must be a list of 1 to 64 numbers"},
        Refusal{"PostHeadMillionChannels", with(base(), "/config/head", postHead(1, 1000000, {1})),
                "config.head.channels = 1000000 is outside 1..256"},
        Refusal{"PostHeadKernelOverTheLimit", with(base(), "/config/head", postHead(1, 2, {65})),
                "config.head.kernel_sizes[0] = 65 is outside 1..64"},
        Refusal{"LayerHeadKernelZero", with(base(), "/config/layers/0/head", layerHead(0, 1)),
                "config.layers[0].head.kernel_size = 0 is outside 1..64"},
        Refusal{"LayerHeadBillionDilation", with(base(), "/config/layers/0/head", layerHead(2, 1000000000)),
                "config.layers[0].head.head_dilation = 1000000000 is outside 1..262144"},
        Refusal{"LayerHeadReceptiveFieldOverTheLimit", with(base(), "/config/layers/0/head", layerHead(64, 262144)),
                "receptive field of 16515095 frames is over the limit of 262144"},
        Refusal{"LayerHeadWithoutBias", with(base(), "/config/layers/0/head", Json{{"out_channels", 2}, {"kernel_size", 1}}),
                "config.layers[0].head: missing key 'bias'",
                "[json.exception.out_of_range.403] key 'bias' not found"},
        Refusal{"BottleneckCountsInTheWeights", with(base(), "/config/layers/0/bottleneck", 2), "expected 101 weights, found more"},
        Refusal{"BottleneckWithoutLayer1x1",
                with(with(base(), "/config/layers/0/bottleneck", 2), "/config/layers/0/layer1x1", Json{{"active", false}, {"groups", 1}}),
                "an inactive layer1x1 needs the bottleneck (2) to equal the channels (3)"},
        Refusal{"MillionBottleneck", with(base(), "/config/layers/0/bottleneck", 1000000),
                "config.layers[0].bottleneck = 1000000 is outside 1..256",
                "bottleneck = 1000000 does not fit the format's uint16 field"},
        Refusal{"InputGroupsThatDoNotDivide", with(base(), "/config/layers/0/groups_input", 2),
                "config.layers[0].groups_input = 2 does not divide 3 and 3 channels"},
        Refusal{"MixinGroupsThatDoNotDivide", with(base(), "/config/layers/0/groups_input_mixin", 3),
                "config.layers[0].groups_input_mixin = 3 does not divide 1 and 3 channels"},
        Refusal{"Layer1x1GroupsThatDoNotDivide", with(base(), "/config/layers/0/layer1x1", Json{{"active", true}, {"groups", 2}}),
                "config.layers[0].layer1x1.groups = 2 does not divide 3 and 3 channels"},
        Refusal{"Head1x1GroupsThatDoNotDivide",
                with(base(), "/config/layers/0/head1x1", Json{{"active", true}, {"out_channels", 4}, {"groups", 2}}),
                "config.layers[0].head1x1.groups = 2 does not divide 3 and 4 channels"},
        Refusal{"Head1x1MillionOutputs",
                with(base(), "/config/layers/0/head1x1", Json{{"active", true}, {"out_channels", 1000000}, {"groups", 1}}),
                "config.layers[0].head1x1.out_channels = 1000000 is outside 1..256",
                "head1x1.out_channels = 1000000 does not fit the format's uint16 field"},
        Refusal{"FilmGroupsThatDoNotDivide", with(base(), "/config/layers/0/conv_pre_film", Json{{"groups", 2}}),
                "config.layers[0].conv_pre_film.groups = 2 does not divide 1 and 6 channels"},
        Refusal{"FilmThatIsTrue", with(base(), "/config/layers/0/activation_pre_film", true),
                "config.layers[0].activation_pre_film must be a JSON object",
                "[json.exception.type_error.306] cannot use value() with boolean"},
        Refusal{"FilmAfterInactiveLayer1x1",
                with(with(base(), "/config/layers/0/layer1x1", Json{{"active", false}, {"groups", 1}}),
                     "/config/layers/0/layer1x1_post_film", Json::object()),
                "config.layers[0].layer1x1_post_film: FiLM after an inactive layer1x1"},
        Refusal{"FilmAfterInactiveHead1x1", with(base(), "/config/layers/0/head1x1_post_film", Json{{"shift", false}}),
                "config.layers[0].head1x1_post_film: FiLM after an inactive head1x1"},
        Refusal{"HeadsThatDoNotChain", with(base(), "/config/layers/1/bottleneck", 3),
                "config.layers[1]: its layers give the head 3 channels but the head it continues has 2"},
        Refusal{"ConditionLstmMillionOutputs", lstmCondition(1000000), "condition_dsp.config.out_channels = 1000000 is outside 1..256",
                "out_channels = 1000000 does not fit the format's uint8 field"},
        Refusal{"LayersOverTheHeldLimit", wideArrays(1),
                "config.layers[1]: 34216449 weights held in the file up to here, over the limit of 33554432"},
        // Held as their groups' own weights, far under the limit: only the
        // empty weight list is refused.
        Refusal{"DepthwiseLayersUnderTheHeldLimit", wideArrays(256), "expected 793089 weights, found 0"},
        Refusal{"ModelAndConditionModelHeldOverTheLimitTogether", wideModelWithWideCondition(),
                "config.layers[0]: 34412290 weights held in the file up to here, over the limit of 33554432"},
        Refusal{"ZeroChannels", with(base(), "/config/layers/0/channels", 0), "config.layers[0].channels = 0 is outside 1..256"},
        Refusal{"KernelOverTheLimit", with(base(), "/config/layers/1/kernel_size", 65),
                "config.layers[1].kernel_size = 65 is outside 1..64"},
        Refusal{"LayersPerArrayOverTheLimit", with(base(), "/config/layers/0/dilations", dilations(65)),
                "config.layers[0].dilations must be a list of 1 to 64 numbers"},
        Refusal{"LstmLayersOverTheLimit", lstm("num_layers", 65), "config.num_layers = 65 is outside 1..64"},
        Refusal{"SeveralOutputsFromThePostStackHead",
                with(base(), "/config/head", Json{{"in_channels", 1}, {"channels", 2}, {"out_channels", 2},
                                                  {"kernel_sizes", {1}}, {"activation", "Tanh"}}),
                "config.head.out_channels: more than one output channel is not supported"},
        Refusal{"SeveralOutputsFromTheLastHeadSize", with(base(), "/config/layers/1/head_size", 2),
                "config.layers[1].head_size: more than one output channel is not supported"},
        Refusal{"SeveralOutputsFromTheLastHeadObject", with(base(), "/config/layers/1/head", layerHead(1, 1)),
                "config.layers[1].head.out_channels: more than one output channel is not supported"},
        Refusal{"ConditionModelAtAnotherRate", conditionAtRate(44100),
                "config.condition_dsp.sample_rate (44100) differs from the sample_rate of the model it conditions (48000)"},
        Refusal{"ConditionModelWithoutARate", conditionAtRate(nullptr),
                "config.condition_dsp.sample_rate (none) differs from the sample_rate of the model it conditions (48000)"},
        Refusal{"SampleRateTiny", with(base(), "/sample_rate", 4.9e-324), "is outside 8000..384000 Hz"},
        Refusal{"SampleRateZero", with(base(), "/sample_rate", 0), "sample_rate = 0 is outside 8000..384000 Hz"},
        Refusal{"SampleRateNegative", with(base(), "/sample_rate", -48000), "sample_rate = -48000 is outside 8000..384000 Hz"},
        Refusal{"SampleRateBelowAudio", with(base(), "/sample_rate", 7999.5), "sample_rate = 7999.5 is outside 8000..384000 Hz"},
        Refusal{"SampleRateAboveAudio", with(base(), "/sample_rate", 1e12), "sample_rate = 1000000000000.0 is outside 8000..384000 Hz"},
        Refusal{"ConditionLstmOfOtherWidth", lstmCondition(3), "condition_size = 1 but the condition has 3 channels"},
        Refusal{"LstmStereoOutput", lstm("out_channels", 2), "config.out_channels: more than one output channel is not supported"},
        Refusal{"ArraysThatDoNotChain", with(base(), "/config/layers/1/input_size", 2),
                "config.layers[1].input_size = 2 but its input has 3 channels"},
        Refusal{"PReluSlopesForOtherChannels",
                with(base(), "/config/layers/0/activation", Json{{"type", "PReLU"}, {"negative_slopes", {0.1, 0.2}}}),
                "PReLU has 2 slopes for 3 channels"},
        Refusal{"LstmHiddenOverTheLimit", lstm("hidden_size", 513), "config.hidden_size = 513 is outside 1..512"},
        Refusal{"LstmStereoInput", lstm("input_size", 2), "config.input_size = 2 is outside 1..1"},
        Refusal{"MissingConfigKey", with(base(), "/config/layers/0/head_bias", nullptr), "head_bias: expected true or false",
                "[json.exception.type_error.302] type must be boolean, but is null"},
        Refusal{"SampleRateText", with(base(), "/sample_rate", "48k"), "sample_rate must be a finite number",
                "[json.exception.type_error.302] type must be number, but is string"},
        Refusal{"NotAnObject", Json::array({1, 2}), "model must be a JSON object",
                "[json.exception.type_error.302] type must be string, but is null"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four levels is the deepest nesting allowed, so this checks the limit's lower edge that the
// five-deep case goes past.
TEST(NamRefusal, OkConditionModelsFourDeep) { EXPECT_NO_THROW(NamModel::fromDocument(nestedConditions(4))); }

// Options written out at their defaults, inactive ones with settings that
// would not fit, and the head object of a one-tap head: the same model.
TEST(NamRefusal, InactiveAndDefaultOptionsRenderAsTheModelWithoutThem) {
  // Inactive options may carry settings that would be refused if active, e.g. seven groups or a
  // head1x1 with groups that do not divide.
  Json model = with(base(), "/config/layers/0/conv_pre_film", false);
  model = with(model, "/config/layers/0/conv_post_film", Json{{"active", false}, {"groups", 7}});
  model = with(model, "/config/layers/0/layer1x1", Json{{"active", true}, {"groups", 1}});
  model = with(model, "/config/layers/0/head1x1", Json{{"active", false}, {"out_channels", 3}, {"groups", 2}});
  model = with(model, "/config/layers/0/head", Json{{"out_channels", 2}, {"kernel_size", 1}, {"bias", false}});
  // A bottleneck equal to the three channels is the same as no bottleneck, so the weight count
  // stays at 131.
  model = with(model, "/config/layers/0/bottleneck", 3);
  auto plain = NamModel::fromDocument(base());
  auto written = NamModel::fromDocument(model);
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  // Resizing to 2048 samples, padding with zeros if the probe is shorter, makes exactly two blocks
  // of 1024 with no partial block left.
  probe.resize(2048);
  std::vector<float> plainOut(probe.size()), writtenOut(probe.size());
  // Both models are reset with the same rate and block size, so any difference in output comes
  // from the documents alone.
  plain->reset(48000, 1024);
  written->reset(48000, 1024);
  for (std::size_t done = 0; done < probe.size(); done += 1024) {
    plain->process(probe.data() + done, plainOut.data() + done, 1024);
    written->process(probe.data() + done, writtenOut.data() + done, 1024);
  }
  // The outputs must be equal sample for sample, not just close, so the written options must take
  // exactly the plain model's path.
  EXPECT_EQ(writtenOut, plainOut);
}

class NamFileRefusal : public ::testing::Test {
protected:
  // Each test gets its own scratch folder for the files it writes.
  test::ScratchFolder folder;
};

TEST_F(NamFileRefusal, TruncatedJsonIsAParseError) {
  const std::string text = base().dump();
  // Cutting the dump in half leaves the JSON unfinished, so the failure is a parse error and not a
  // model check.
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
  // Growing the file to 80,000,000 bytes pads it with zero bytes past the JSON and puts it over 64
  // MiB (67,108,864 bytes). The expected message names only the size, so the file is refused
  // before its contents are parsed.
  std::filesystem::resize_file(big, 80'000'000);
  try {
    NamModel::load(big.string());
    // Reaching this line means the oversize file loaded, which fails the test.
    FAIL() << "loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), big.string() + " is larger than 64 MiB");
  }
}

TEST_F(NamFileRefusal, MissingFileCannotBeOpened) {
  // A missing path has to raise `std::runtime_error`; the message itself is not checked.
  EXPECT_THROW(NamModel::load((folder / "none.nam").string()), std::runtime_error);
}

TEST(NamRateOfTheFile, RatesAtTheEdgesOfAudioAndAConditionModelAtItsParentsRateLoad) {
  // Both ends of the sample rate range load and keep their exact value, so the range includes its
  // ends.
  for (double rate : {kMinSampleRate, kMaxSampleRate})
    EXPECT_EQ(NamModel::fromDocument(with(base(), "/sample_rate", rate))->expectedSampleRate(), rate);
  // A condition model at its parent's 48000 Hz loads, unlike the 44100 Hz case in the table.
  EXPECT_NO_THROW(NamModel::fromDocument(conditionAtRate(48000)));
  Json withoutRates = conditionAtRate(nullptr);
  // With the rate removed from both the condition model and its parent, neither has a rate, so
  // they agree and the model loads. A missing rate is refused only when it is the condition model
  // alone that lacks it.
  withoutRates.erase("sample_rate");
  EXPECT_NO_THROW(NamModel::fromDocument(withoutRates));
}

}  // namespace
}  // namespace nam
