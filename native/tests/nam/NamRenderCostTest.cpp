// The renderer's cost as the layout counts it before anything is allocated:
// the shapes the format's trainers and reference library make load under the
// caps, and the renderer allocates no more than the layout counted.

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
