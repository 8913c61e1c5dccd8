#include "WaveNetBuilder.h"

#include <cmath>
#include <cstdint>

namespace nam::test {

namespace {

constexpr std::array<const char*, 8> kFilmKeys = {
    "conv_pre_film",       "conv_post_film",       "input_mixin_pre_film", "input_mixin_post_film",
    "activation_pre_film", "activation_post_film", "layer1x1_post_film",   "head1x1_post_film",
};

// Weights in the order the format loads them.
class Weights {
public:
  Weights(unsigned seed, bool denseGroups) : state_(seed * 2654435761u + 1u), dense_(denseGroups) {}

  float uniform(float scale, float centre = 0.0f) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
    return centre + scale * static_cast<float>(2.0 * unit - 1.0);
  }

  // A convolution from `in` to `out` channels: output row by output row,
  // each row its group's inputs tap by tap; scaled to keep the layers'
  // outputs near 1.
  void conv(int out, int in, int kernel, int groups) {
    const int inPerGroup = in / groups;
    const float scale = 1.0f / std::sqrt(static_cast<float>(inPerGroup * kernel));
    for (int o = 0; o < out; ++o) {
      const int group = o / (out / groups);
      for (int i = 0; i < (dense_ ? in : inPerGroup); ++i)
        for (int k = 0; k < kernel; ++k) {
          const bool held = !dense_ || i / inPerGroup == group;
          // The dense form draws the same values as the grouped one.
          values.push_back(held ? uniform(scale) : 0.0f);
        }
    }
  }

  void vector(int size, float scale, float centre = 0.0f) {
    for (int i = 0; i < size; ++i) values.push_back(uniform(scale, centre));
  }

  int groups(int groups) const { return dense_ ? 1 : groups; }

  Json values = Json::array();

private:
  std::uint64_t state_;
  bool dense_;
};

int zRows(const LayerArrayShape& a, std::size_t layer) {
  const int bottleneck = a.bottleneck > 0 ? a.bottleneck : a.channels;
  const bool doubled = layer < a.gating.size() && a.gating[layer] != "none";
  return doubled ? 2 * bottleneck : bottleneck;
}

Json arrayConfig(const LayerArrayShape& a, const Weights& w) {
  const int bottleneck = a.bottleneck > 0 ? a.bottleneck : a.channels;
  Json gating = Json::array();
  for (std::size_t i = 0; i < a.dilations.size(); ++i) gating.push_back(i < a.gating.size() ? a.gating[i] : "none");
  Json config = {{"input_size", a.inputSize},
                 {"condition_size", a.conditionSize},
                 {"channels", a.channels},
                 {"bottleneck", bottleneck},
                 {"kernel_size", a.kernel},
                 {"dilations", a.dilations},
                 {"activation", a.activation},
                 {"gating_mode", gating},
                 {"secondary_activation", "Sigmoid"},
                 {"groups_input", w.groups(a.groupsInput)},
                 {"groups_input_mixin", w.groups(a.groupsMixin)},
                 {"layer1x1", {{"active", a.layer1x1}, {"groups", w.groups(a.layer1x1Groups)}}},
                 {"head1x1", {{"active", a.head1x1}, {"out_channels", a.head1x1Out}, {"groups", w.groups(a.head1x1Groups)}}},
                 {"head",
                  {{"out_channels", a.headSize},
                   {"kernel_size", a.headKernel},
                   {"head_dilation", a.headDilation},
                   {"bias", a.headBias}}}};
  for (std::size_t i = 0; i < kFilmKeys.size(); ++i) {
    const FilmSpec& film = a.films[i];
    config[kFilmKeys[i]] = {{"active", film.active}, {"shift", film.shift}, {"groups", w.groups(film.groups)}};
  }
  return config;
}

void arrayWeights(const LayerArrayShape& a, Weights& w) {
  const int c = a.channels;
  const int bottleneck = a.bottleneck > 0 ? a.bottleneck : c;
  w.conv(c, a.inputSize, 1, 1);
  for (std::size_t layer = 0; layer < a.dilations.size(); ++layer) {
    const int z = zRows(a, layer);
    w.conv(z, c, a.kernel, a.groupsInput);
    w.vector(z, 0.1f);
    w.conv(z, a.conditionSize, 1, a.groupsMixin);
    if (a.layer1x1) {
      w.conv(c, bottleneck, 1, a.layer1x1Groups);
      w.vector(c, 0.05f);
    }
    if (a.head1x1) {
      w.conv(a.head1x1Out, bottleneck, 1, a.head1x1Groups);
      w.vector(a.head1x1Out, 0.05f);
    }
    const int filmRows[] = {c, z, a.conditionSize, z, z, bottleneck, c, a.head1x1Out};
    for (std::size_t i = 0; i < kFilmKeys.size(); ++i) {
      const FilmSpec& film = a.films[i];
      if (!film.active) continue;
      const int rows = filmRows[i];
      w.conv((film.shift ? 2 : 1) * rows, a.conditionSize, 1, film.groups);
      w.vector(rows, 0.3f, 1.0f);  // scales near 1
      if (film.shift) w.vector(rows, 0.2f);
    }
  }
  w.conv(a.headSize, a.head1x1 ? a.head1x1Out : bottleneck, a.headKernel, 1);
  if (a.headBias) w.vector(a.headSize, 0.05f);
}

Json postHead(const PostHeadShape& head, int inChannels, Weights& w) {
  int in = inChannels;
  for (std::size_t i = 0; i < head.kernels.size(); ++i) {
    const int out = i + 1 == head.kernels.size() ? 1 : head.channels;
    w.conv(out, in, head.kernels[i], 1);
    w.vector(out, 0.05f);
    in = out;
  }
  return {{"in_channels", inChannels},
          {"channels", head.channels},
          {"out_channels", 1},
          {"kernel_sizes", head.kernels},
          {"activation", head.activation}};
}

std::vector<int> powersOfTwo(int count) {
  std::vector<int> dilations;
  for (int i = 0; i < count; ++i) dilations.push_back(1 << i);
  return dilations;
}

}  // namespace

Json waveNetModel(const WaveNetShape& shape) {
  Weights weights(shape.seed, shape.denseGroups);
  Json layers = Json::array();
  for (const LayerArrayShape& array : shape.arrays) {
    layers.push_back(arrayConfig(array, weights));
    arrayWeights(array, weights);
  }
  Json config = {{"layers", layers}};
  if (shape.head) config["head"] = postHead(*shape.head, shape.arrays.back().headSize, weights);
  const float headScale = 0.5f;
  weights.values.push_back(headScale);
  config["head_scale"] = headScale;
  if (shape.condition) config["condition_dsp"] = *shape.condition;
  return {{"version", "0.7.0"},
          {"architecture", "WaveNet"},
          {"config", config},
          {"weights", weights.values},
          {"sample_rate", 48000}};
}

std::optional<Json> thinConditions(int depth, int dilation) {
  if (depth == 0) return std::nullopt;
  const LayerArrayShape array{.kernel = 2, .dilations = {dilation}};
  return waveNetModel({.arrays = {array}, .condition = thinConditions(depth - 1, dilation), .seed = 3});
}

Json depthwiseModel() {
  LayerArrayShape array{.channels = 256, .kernel = 64, .dilations = powersOfTwo(7), .groupsInput = 256};
  return waveNetModel({.arrays = {array}, .seed = 7});
}

Json everyOptionModel() {
  // A condition of four channels from a small WaveNet.
  LayerArrayShape conditionArray{.channels = 4, .dilations = powersOfTwo(4), .headSize = 4};
  const Json condition = waveNetModel({.arrays = {conditionArray}, .seed = 11});
  const std::vector<std::string> gating = {"none", "gated", "blended", "gated", "blended", "none", "gated", "blended"};
  std::array<FilmSpec, 8> films;
  for (FilmSpec& film : films) film = {.active = true, .shift = true, .groups = 2};
  LayerArrayShape first{.conditionSize = 4,
                       .channels = 16,
                       .bottleneck = 8,
                       .dilations = powersOfTwo(8),
                       .gating = gating,
                       .groupsInput = 4,
                       .groupsMixin = 2,
                       .layer1x1Groups = 2,
                       .head1x1 = true,
                       .head1x1Out = 8,
                       .head1x1Groups = 4,
                       .films = films,
                       .headSize = 8};
  LayerArrayShape second = first;
  second.inputSize = 16;
  second.channels = 8;
  second.groupsInput = 2;
  second.groupsMixin = 4;
  second.layer1x1Groups = 1;
  second.head1x1Groups = 2;
  for (FilmSpec& film : second.films) film = {.active = true, .shift = false, .groups = 4};
  second.headSize = 1;
  return waveNetModel({.arrays = {first, second}, .condition = condition, .seed = 13});
}

Json longReachLayer(int kernel, int dilation, bool depthwise, int conditionFrames) {
  LayerArrayShape array{.channels = 256, .kernel = kernel, .dilations = {dilation}};
  if (depthwise)
    array.groupsInput = array.layer1x1Groups = 256;
  else
    array.bottleneck = 1;
  return waveNetModel({.arrays = {array}, .condition = thinConditions(conditionFrames > 0 ? 4 : 0, conditionFrames)});
}

Json longReachHead(int channels, int outputs, int dilation, int conditionFrames) {
  const LayerArrayShape array{.channels = channels,
                              .kernel = 1,
                              .dilations = {1},
                              .groupsInput = channels,
                              .layer1x1Groups = channels,
                              .headSize = outputs,
                              .headKernel = 46,
                              .headDilation = dilation};
  std::vector<LayerArrayShape> arrays = {array};
  if (outputs > 1) arrays.push_back({.inputSize = channels, .channels = outputs, .kernel = 1, .dilations = {1}});
  return waveNetModel({.arrays = arrays, .condition = thinConditions(conditionFrames > 0 ? 4 : 0, conditionFrames)});
}

Json longPostHead(int stages, int kernel, int conditionFrames) {
  return waveNetModel({.arrays = {{.kernel = 1, .dilations = {1}}},
                       .condition = thinConditions(conditionFrames > 0 ? 4 : 0, conditionFrames),
                       .head = PostHeadShape{.kernels = std::vector<int>(static_cast<std::size_t>(stages), kernel)}});
}

Json denseLayersOf24(int layers, int dilation, int conditionFrames) {
  const LayerArrayShape array{.channels = 24,
                              .dilations = std::vector<int>(static_cast<std::size_t>(layers), dilation)};
  return waveNetModel({.arrays = {array}, .condition = thinConditions(conditionFrames > 0 ? 1 : 0, conditionFrames)});
}

Json denseMixinIntoDepthwise(int channels, int layers, int conditionFrames) {
  const LayerArrayShape conditionArray{.kernel = 2, .dilations = {conditionFrames}, .headSize = channels};
  const Json condition =
      waveNetModel({.arrays = {conditionArray}, .condition = thinConditions(3, conditionFrames), .seed = 5});
  const LayerArrayShape array{.conditionSize = channels,
                              .channels = 256,
                              .dilations = std::vector<int>(static_cast<std::size_t>(layers), 1),
                              .groupsInput = 256,
                              .layer1x1Groups = 256};
  return waveNetModel({.arrays = {array}, .condition = condition});
}

}  // namespace nam::test
