// Grouped convolutions are computed group by group: a model renders as the
// same model with every group written out as one dense convolution (its
// zero blocks filled in), for every kind of grouped convolution, row blocks
// that stop at group edges, and arrays wide enough that the dense form runs
// on frames of channels (so that every layer option renders the same on
// both layouts).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelPaths.h"
#include "NamTestSupport.h"
#include "WaveNetBuilder.h"
#include "audio/nam/NamModel.h"

namespace nam {
namespace {

using test::FilmSpec;
using test::LayerArrayShape;

struct GroupedCase {
  const char* name;
  std::vector<LayerArrayShape> arrays;
  bool twoChannelCondition = false;
};
void PrintTo(const GroupedCase& c, std::ostream* os) { *os << c.name; }

std::array<FilmSpec, 8> allFilms(int groups) {
  std::array<FilmSpec, 8> films;
  for (FilmSpec& film : films) film = {.active = true, .shift = true, .groups = groups};
  return films;
}

const GroupedCase kCases[] = {
    {"Depthwise", {{.channels = 8, .dilations = {1, 2, 4}, .groupsInput = 8}}},
    // Two rows a group, gated and blended.
    {"DepthwiseGated", {{.channels = 4, .dilations = {1, 3}, .gating = {"gated", "blended"}, .groupsInput = 4}}},
    // Three rows a group: the row blocks of four must stop at the groups.
    {"ThreeRowsAGroup", {{.channels = 6, .dilations = {1, 2}, .groupsInput = 2, .layer1x1Groups = 3}}},
    {"BottleneckMixinAndOneByOnes",
     {{.conditionSize = 2,
       .channels = 8,
       .bottleneck = 4,
       .dilations = {1, 2, 5},
       .gating = {"none", "gated", "blended"},
       .groupsInput = 2,
       .groupsMixin = 2,
       .layer1x1Groups = 2,
       .head1x1 = true,
       .head1x1Out = 6,
       .head1x1Groups = 2}},
     true},
    {"EveryFilm",
     {{.conditionSize = 2,
       .channels = 4,
       .dilations = {1, 2},
       .gating = {"blended", "gated"},
       .head1x1 = true,
       .head1x1Out = 4,
       .films = allFilms(2),
       .headSize = 1}},
     true},
    // The dense forms of these wide arrays run on frames of channels on
    // both paths.
    {"WideDepthwise", {{.channels = 48, .kernel = 4, .dilations = {1, 4}, .groupsInput = 48}}},
    {"WideEveryOption",
     {{.conditionSize = 2,
       .channels = 48,
       .dilations = {1, 2, 4},
       .gating = {"gated", "blended", "none"},
       .layer1x1Groups = 2,
       .head1x1 = true,
       .head1x1Out = 48,
       .head1x1Groups = 4,
       .films = allFilms(2)}},
     true},
};

class GroupedConvolution : public ::testing::TestWithParam<GroupedCase> {};

std::vector<float> render(const Json& document, zr::cpu::KernelPath path, const std::vector<float>& input) {
  auto model = NamModel::fromDocument(document, {.kernelPath = path});
  model->reset(48000, 1000);
  std::vector<float> output(input.size());
  for (std::size_t done = 0; done < input.size(); done += 1000) {
    const int n = static_cast<int>(std::min<std::size_t>(1000, input.size() - done));
    model->process(input.data() + done, output.data() + done, n);
  }
  return output;
}

TEST_P(GroupedConvolution, RendersAsItsDenseForm) {
  const GroupedCase& c = GetParam();
  test::WaveNetShape shape{.arrays = c.arrays, .seed = 5};
  if (c.twoChannelCondition)
    shape.condition = test::waveNetModel({.arrays = {{.channels = 3, .dilations = {1, 2}, .headSize = 2}}, .seed = 9});
  const Json grouped = test::waveNetModel(shape);
  shape.denseGroups = true;
  const Json dense = test::waveNetModel(shape);
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  probe.resize(3000);
  for (zr::cpu::KernelPath path : zr::cpu::kAllKernelPaths) {
    if (!zr::cpu::canRun(path)) continue;
    const std::vector<float> expected = render(dense, path, probe);
    const std::vector<float> output = render(grouped, path, probe);
    float peak = 0, worst = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
      peak = std::max(peak, std::abs(expected[i]));
      worst = std::max(worst, std::abs(output[i] - expected[i]));
    }
    // A silent model would show nothing.
    EXPECT_GT(peak, 1e-2f) << zr::cpu::pathName(path);
    EXPECT_LE(worst, 1e-6f * std::max(1.0f, peak)) << zr::cpu::pathName(path);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GroupedConvolution, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nam
