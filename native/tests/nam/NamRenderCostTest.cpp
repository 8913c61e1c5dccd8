// The renderer's cost as the layout counts it before anything is allocated:
// the shapes the format's trainers and reference library make load under the
// caps, models over them are refused by the renderer and the converter
// alike, and the renderer allocates no more than the layout counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "AllocationCounter.h"
#include "KernelPaths.h"
#include "NamTestSupport.h"
#include "WaveNetBuilder.h"
#include "audio/nam/NamDsp.h"
#include "audio/nam/NamModel.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamRenderCost.h"

namespace nam {
namespace {

std::vector<int> dilationsFrom(std::initializer_list<std::vector<int>> runs) {
  std::vector<int> all;
  for (const std::vector<int>& run : runs) all.insert(all.end(), run.begin(), run.end());
  return all;
}

// 1, 2, 4, ... up to `last`.
std::vector<int> doubling(int first, int last) {
  std::vector<int> dilations;
  for (int d = first; d <= last; d *= 2) dilations.push_back(d);
  return dilations;
}

// The trainer's WaveNets: two arrays of `channels` and half as many, kernel
// 3, their heads of half their channels and of one.
Json trainerWaveNet(int channels, std::vector<int> first, std::vector<int> second) {
  test::LayerArrayShape a{.channels = channels, .dilations = std::move(first), .headSize = channels / 2,
                          .headBias = false};
  test::LayerArrayShape b{.inputSize = channels, .channels = channels / 2, .dilations = std::move(second)};
  return test::waveNetModel({.arrays = {a, b}});
}

// The dilations of the second array of the trainer's smaller WaveNets.
std::vector<int> liteSecondArray() { return dilationsFrom({{128, 256}, doubling(1, 512)}); }

// Three arrays of 32, 16 and 8 channels, kernel 6, dilations to 1024 twice
// each: four times the standard's weights and fifteen times its receptive
// field.
Json deepWaveNet() {
  const std::vector<int> dilations = dilationsFrom({doubling(1, 1024), doubling(1, 1024)});
  std::vector<test::LayerArrayShape> arrays;
  for (int channels : {32, 16, 8})
    arrays.push_back({.inputSize = channels == 32 ? 1 : 2 * channels,
                      .channels = channels,
                      .kernel = 6,
                      .dilations = dilations,
                      .headSize = channels == 8 ? 1 : channels / 2});
  return test::waveNetModel({.arrays = arrays});
}

// The reference library's "A2": one array of three channels, kernels of 6
// and 15, a head of kernel 16.
Json a2WaveNet() {
  const std::vector<int> run = {1, 3, 7, 17, 41, 101, 239};
  test::LayerArrayShape array{.channels = 3, .kernel = 6, .dilations = dilationsFrom({run, run, {1, 13}, run}),
                              .headKernel = 16};
  return test::waveNetModel({.arrays = {array}});
}

Json withZeroWeights(Json model) {
  model["weights"] = std::vector<float>(static_cast<std::size_t>(ownWeightCount(model, 0).value()), 0.0f);
  return model;
}

Json lstm(int layers, int hidden, int rate) {
  return withZeroWeights({{"version", "0.5.4"},
                          {"architecture", "LSTM"},
                          {"config", {{"input_size", 1}, {"hidden_size", hidden}, {"num_layers", layers}}},
                          {"sample_rate", rate}});
}

Json convNet() {
  return withZeroWeights({{"version", "0.5.4"},
                          {"architecture", "ConvNet"},
                          {"config",
                           {{"channels", 16},
                            {"dilations", dilationsFrom({doubling(1, 2048), doubling(1, 2048)})},
                            {"batchnorm", true},
                            {"activation", "Tanh"}}}});
}

struct ReferenceShape {
  const char* name;
  Json (*model)();
};
void PrintTo(const ReferenceShape& shape, std::ostream* os) { *os << shape.name; }

class NamReferenceShape : public ::testing::TestWithParam<ReferenceShape> {};

TEST_P(NamReferenceShape, LoadsUnderTheRenderersCaps) {
  const Json model = GetParam().model();
  const ModelLayout layout = readModelLayout(model);
  EXPECT_LE(renderBytes(layout), kMaxRenderBytes);
  EXPECT_LE(prewarmWork(layout), kMaxPrewarmWork);
  EXPECT_NO_THROW(NamModel::fromDocument(model));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NamReferenceShape,
    ::testing::Values(
        ReferenceShape{"Standard", [] { return trainerWaveNet(16, doubling(1, 512), doubling(1, 512)); }},
        ReferenceShape{"Lite", [] { return trainerWaveNet(12, doubling(1, 64), liteSecondArray()); }},
        ReferenceShape{"Nano", [] { return trainerWaveNet(4, doubling(1, 64), liteSecondArray()); }},
        ReferenceShape{"TwiceTheStandard", [] { return trainerWaveNet(32, doubling(1, 512), doubling(1, 512)); }},
        ReferenceShape{"ThreeArraysOfKernelSix", deepWaveNet}, ReferenceShape{"A2", a2WaveNet},
        ReferenceShape{"LstmStandard", [] { return lstm(1, 24, 48000); }},
        ReferenceShape{"LstmOfFiveLayersOf96UnitsAt96kHz", [] { return lstm(5, 96, 96000); }},
        ReferenceShape{"ConvNet", convNet}, ReferenceShape{"EveryOption", test::everyOptionModel}),
    [](const auto& info) { return std::string(info.param.name); });

// Five models, each conditioning the next, each of 200,000 weights and a
// receptive field of 16,386 frames, within the caps on its own; their
// pre-warm is the receptive fields of all of them, through all of them.
Json prewarmsThatAddUp(int conditions = 4) {
  Json array = {{"input_size", 1},
                {"condition_size", 1},
                {"head_size", 1},
                {"channels", 128},
                {"kernel_size", 2},
                {"dilations", {16383, 1, 1, 1}},
                {"activation", "Tanh"},
                {"head_bias", false}};
  Json model = test::waveNetOf(Json::array({array}));
  if (conditions > 0) model["config"]["condition_dsp"] = prewarmsThatAddUp(conditions - 1);
  return model;
}

// Sixteen arrays of 64 layers of one channel and a receptive field of
// 261,120 frames, after four thin condition models of as many: 6,217
// weights, all there, whose layers' steps cost far more than their products.
Json thinLayers() {
  Json array = {{"input_size", 1},
                {"condition_size", 1},
                {"head_size", 1},
                {"channels", 1},
                {"kernel_size", 2},
                {"dilations", std::vector<int>(64, 255)},
                {"activation", "Tanh"},
                {"head_bias", false}};
  Json model = test::waveNetOf(std::vector<Json>(16, array));
  model["config"]["condition_dsp"] = *test::thinConditions(4, 261120);
  model["sample_rate"] = 48000;
  return withZeroWeights(model);
}

// Layers of 256 channels in 256 groups after four thin condition models of
// a receptive field of `conditionFrames` each: a group of one row costs the
// renderer many times its multiply-adds.
Json depthwiseLayers(int layers, int kernel, int dilation, int conditionFrames) {
  const test::LayerArrayShape array{.channels = 256,
                                    .kernel = kernel,
                                    .dilations = std::vector<int>(static_cast<std::size_t>(layers), dilation),
                                    .groupsInput = 256,
                                    .layer1x1Groups = 256};
  return test::waveNetModel({.arrays = {array}, .condition = test::thinConditions(4, conditionFrames)});
}

// One depthwise layer and a layer-array head of kernel 46 over its 256
// channels, each tap `dilation` frames before the next: every tap of every
// input read from memory.
Json longHead(int dilation, int conditionFrames) {
  const test::LayerArrayShape array{.channels = 256,
                                    .kernel = 1,
                                    .dilations = {1},
                                    .groupsInput = 256,
                                    .layer1x1Groups = 256,
                                    .headKernel = 46,
                                    .headDilation = dilation};
  return test::waveNetModel({.arrays = {array}, .condition = test::thinConditions(4, conditionFrames)});
}

// Sixteen ConvNet blocks of 64 channels, each `dilation` frames back: the
// largest counted under the cap as a WaveNet's layers of the same size took
// about 1.6 times as long to pre-warm as a model at the cap.
Json convNetBlocks(int dilation) {
  Json model = {{"version", "0.7.0"},
                {"architecture", "ConvNet"},
                {"config",
                 {{"channels", 64},
                  {"dilations", std::vector<int>(16, dilation)},
                  {"batchnorm", true},
                  {"activation", "Tanh"}}},
                {"sample_rate", 48000}};
  return withZeroWeights(model);
}

struct CostRefusal {
  const char* name;
  Json model;
  std::string message;
};
void PrintTo(const CostRefusal& c, std::ostream* os) { *os << c.name; }

// Models over a cap on the renderer's cost, refused before anything is
// allocated, by the renderer and the converter alike, the reason naming the
// total, the cap and where it goes.
class NamCostRefusal : public ::testing::TestWithParam<CostRefusal> {};

TEST_P(NamCostRefusal, TheRendererAndTheConverterNameTheCost) {
  test::expectRenderRefusal(GetParam().model, GetParam().message);
  test::expectConversionRefusal(GetParam().model, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Models, NamCostRefusal,
    ::testing::Values(
        CostRefusal{"HistoryOverTheRenderLimit", test::longHistoryWaveNet(false, 0),
                "buffers of 562906048 bytes for the renderer's blocks of 8192 frames, over the limit of 268435456 "
                "(the largest part, config.layers[0], 562807744 bytes)"},
        CostRefusal{"HistoryAndFilmOverTheRenderLimit", test::longHistoryWaveNet(true, 0),
                "buffers of 1100186560 bytes for the renderer's blocks of 8192 frames, over the limit of 268435456 "
                "(the largest part, config.layers[0], 1100088256 bytes)"},
        CostRefusal{"HistoryOfAConditionModelOverTheRenderLimit", test::longHistoryWaveNet(false, 1),
                "buffers of 1125746560 bytes for the renderer's blocks of 8192 frames, over the limit of 268435456 "
                "(the largest part, config.condition_dsp.config.layers[0], 562807744 bytes)"},
        CostRefusal{"HistoriesOfFiveModelsOverTheRenderLimit", test::longHistoryWaveNet(true, 4),
                "buffers of 5500670656 bytes for the renderer's blocks of 8192 frames, over the limit of 268435456 "
                "(the largest part, config.condition_dsp.config.condition_dsp.config.condition_dsp.config."
                "condition_dsp.config.layers[0], 1100088256 bytes)"},
        // Every submodel of a container is one the renderer or the converter
        // may take.
        CostRefusal{"FirstSubmodelOverTheRenderLimit",
                test::slimmableContainer(test::longHistoryWaveNet(false, 0), test::fixtureJson("wavenet.nam")),
                "config.submodels[0].model.buffers of 562906048 bytes for the renderer's blocks of 8192 frames, over "
                "the limit of 268435456 (the largest part, config.submodels[0].model.config.layers[0], 562807744 bytes)"},
        CostRefusal{"LastSubmodelOverTheRenderLimit",
                test::slimmableContainer(test::fixtureJson("wavenet.nam"), test::longHistoryWaveNet(false, 0)),
                "config.submodels[1].model.buffers of 562906048 bytes"},
        CostRefusal{"LstmPrewarmOverTheLimit",
                test::with(test::with(test::with(test::fixtureJson("lstm.nam"), "/config/num_layers", 12),
                                      "/config/hidden_size", 512),
                           "/sample_rate", kMaxSampleRate),
                "pre-warm of 23162880192000 units of work (192000 frames, each of 24156673 weights held and 96483328 "
                "for its layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmsOfFiveModelsOverTheLimit", prewarmsThatAddUp(),
                "pre-warm of 91314147775 units of work (81931 frames, each of 992005 weights held and 122520 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmStepsOfThinLayersOverTheLimit", thinLayers(),
                "pre-warm of 52768475617 units of work (1305601 frames, each of 6217 weights held and 34200 for its "
                "layers' other work), over the limit of 34359738368"},
        // Counted before at half, a third and all of the cap, as the
        // weights held and a step a layer, their pre-warms took 2 to 3, 2
        // to 3 and 8 s, where a model at the cap takes about 1.5 s now.
        CostRefusal{"PrewarmOfDepthwiseLayersOverTheLimit", depthwiseLayers(22, 1, 1, 65000),
                "pre-warm of 80463029472 units of work (260001 frames, each of 28714 weights held and 280758 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfDepthwiseLayersOfLongDilationsOverTheLimit", depthwiseLayers(7, 2, 8000, 86000),
                "pre-warm of 89385823464 units of work (400001 frames, each of 11306 weights held and 212158 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfAHeadOfLongDilationOverTheLimit", longHead(2400, 262075),
                "pre-warm of 261222271512 units of work (1156301 frames, each of 13354 weights held and 212558 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfConvNetBlocksOverTheLimit", convNetBlocks(15270),
                "pre-warm of 57142528443 units of work (244321 frames, each of 127185 weights held and 106698 for its "
                "layers' other work), over the limit of 34359738368"},
        // Counted before at 98, 96, 21 and 71% of the cap: a tap's reach was
        // one step of its dilation (here 2 MB of history, the further taps up
        // to 131 MB back), a group of more than 32 rows (a head of 33
        // outputs) waited on no far tap, a post-stack head's stages and a
        // dense mixin in a depthwise layer's blocks of one row cost their
        // weights. They pre-warmed in 11.4, 5.2, 8.8 and 2.8 s.
        CostRefusal{"PrewarmOfALayerReachingFarBackOverTheLimit",
                withZeroWeights(test::longReachLayer(64, 1000, true, 214000)),
                "pre-warm of 279780664440 units of work (919001 frames, each of 17962 weights held and 286478 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfAHeadOf33OutputsReachingFarBackOverTheLimit",
                withZeroWeights(test::longReachHead(32, 33, 5800, 80000)),
                "pre-warm of 144926632443 units of work (581001 frames, each of 52209 weights held and 197234 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfAPostStackHeadOfLongStagesOverTheLimit",
                withZeroWeights(test::longPostHead(64, 64, 262143)),
                "pre-warm of 242997022065 units of work (1052605 frames, each of 4209 weights held and 226644 for its "
                "layers' other work), over the limit of 34359738368"},
        CostRefusal{"PrewarmOfADenseMixinInDepthwiseLayersOverTheLimit",
                withZeroWeights(test::denseMixinIntoDepthwise(128, 2, 60000)),
                "pre-warm of 56614299440 units of work (240005 frames, each of 69416 weights held and 166472 for its "
                "layers' other work), over the limit of 34359738368"}),
    [](const auto& info) { return std::string(info.param.name); });

// Planes a multiple of 4 KiB apart all fall in one set of the core's
// caches: the planar buffers pad each plane so that none are. The layers of
// 24 channels, kernel 3 and dilation 3072 or 3328 (a history of 6,144 or
// 6,656 frames before blocks of as many), and the planar copies of a
// condition at the capture's blocks of 1024 frames; their model still
// loads under the cap.
TEST(NamRenderCost, PlanarPlanesAreNoMultipleOf4KiBApart) {
  for (const int dilation : {3072, 3328}) {
    for (const int block : {1024, kMaxRenderBlock}) {
      PlanarHistory planes;
      planes.prepare(24, 2 * dilation, block);
      const std::int64_t bytes = planes.plane() * std::int64_t{sizeof(float)};
      EXPECT_NE(bytes % 4096, 0) << dilation << ", " << block;
      EXPECT_GE(planes.plane(), 2 * dilation + std::max(block, 2 * dilation));
    }
    EXPECT_LE(prewarmWork(readModelLayout(test::denseLayersOf24(32, dilation, 0))), kMaxPrewarmWork);
  }
  Matrix condition;
  preparePlanar(condition, 1024, 256);
  EXPECT_NE(condition.rows() * std::int64_t{sizeof(float)} % 4096, 0);
  EXPECT_GE(condition.rows(), 1024);
}

// The fixtures and models of every option besides: FiLM before a
// convolution of a long history, a post-stack head, LSTM and ConvNet
// condition models.
std::vector<std::pair<std::string, Json>> modelsOfEveryBuffer() {
  std::vector<std::pair<std::string, Json>> models;
  for (const auto& entry : std::filesystem::directory_iterator(test::fixtureDir()))
    if (entry.path().extension() == ".nam")
      models.emplace_back(entry.path().filename().string(), test::fixtureJson(entry.path().filename().string()));
  std::array<test::FilmSpec, 8> films;
  films[0] = {.active = true};
  films[4] = {.active = true, .shift = false};
  test::LayerArrayShape filmed{.channels = 24,
                               .kernel = 4,
                               .dilations = {1, 3000, 9},
                               .gating = {"gated", "blended", "none"},
                               .films = films,
                               .headSize = 2,
                               .headKernel = 5};
  test::LayerArrayShape last{.inputSize = 24, .channels = 2, .dilations = {1}};
  models.emplace_back("film", test::waveNetModel({.arrays = {filmed, last}}));
  models.emplace_back("depthwise", test::depthwiseModel());
  models.emplace_back("every_option", test::everyOptionModel());
  for (const Json& condition : {lstm(2, 12, 48000), convNet()}) {
    Json model = test::waveNetModel({.arrays = {{.dilations = {1, 2, 4}}}});
    model["config"]["condition_dsp"] = condition;
    model.erase("sample_rate");
    model["config"]["condition_dsp"].erase("sample_rate");
    models.emplace_back("conditioned on " + condition["architecture"].get<std::string>(), model);
  }
  return models;
}

// Every buffer the renderer allocates is one the layout counts, so that the
// cap bounds what a model takes: what a model's renderer allocates as it
// prepares for the largest blocks, on each CPU path (an array may run
// planar on one and not the other), against the layout's count.
TEST(NamRenderCost, TheRendererAllocatesWhatTheLayoutCounts) {
  if (!test::AllocationCounter::countsMalloc()) GTEST_SKIP() << "the buffers come from malloc, uncounted here";
  for (const auto& [name, model] : modelsOfEveryBuffer()) {
    const ModelLayout layout = readModelLayout(model);
    // Less the model's own silence and discarded output.
    const std::int64_t counted = renderBytes(layout) - 2 * std::int64_t{kMaxRenderBlock} * sizeof(float);
    for (zr::cpu::KernelPath path : zr::cpu::kAllKernelPaths) {
      if (!zr::cpu::canRun(path)) continue;
      const std::unique_ptr<Dsp> dsp = makeDsp(layout, {.kernelPath = path});
      test::AllocationCounter allocations;
      dsp->prepare(kMaxRenderBlock);
      const auto allocated = static_cast<std::int64_t>(allocations.peakBytes());
      // Each block rounded up by its allocator.
      EXPECT_LE(allocated, counted + 32 * allocations.count()) << name << ", " << zr::cpu::pathName(path);
      EXPECT_GE(allocated, counted / 2) << name << ", " << zr::cpu::pathName(path);
    }
  }
}

}  // namespace
}  // namespace nam
