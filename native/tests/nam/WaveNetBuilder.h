#pragma once
// WaveNet ".nam" documents of any shape with pseudo-random weights, for
// tests and benchmarks that need models the fixtures do not have: grouped
// convolutions of every kind, FiLM, a condition model, wide arrays. The
// same seed always gives the same weights.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "audio/nam/NamModelFile.h"

namespace nam::test {

struct FilmSpec {
  bool active = false;
  bool shift = true;
  int groups = 1;
};

struct LayerArrayShape {
  int inputSize = 1;
  int conditionSize = 1;
  int channels = 1;
  int bottleneck = 0;  // 0: the channels
  int kernel = 3;
  std::vector<int> dilations = {};
  std::vector<std::string> gating = {};  // "none", "gated" or "blended" per layer; empty: none
  std::string activation = "Tanh";
  int groupsInput = 1;
  int groupsMixin = 1;
  bool layer1x1 = true;
  int layer1x1Groups = 1;
  bool head1x1 = false;
  int head1x1Out = 1;
  int head1x1Groups = 1;
  std::array<FilmSpec, 8> films = {};  // in the order of the format's keys
  int headSize = 1;
  int headKernel = 1;
  int headDilation = 1;
  bool headBias = true;
};

// The post-stack head: per stage an activation and a causal convolution,
// from the last array's head to `channels`, the last stage to one output.
struct PostHeadShape {
  int channels = 1;
  std::vector<int> kernels = {1};
  std::string activation = "Tanh";
};

struct WaveNetShape {
  std::vector<LayerArrayShape> arrays = {};
  std::optional<Json> condition = {};  // a "condition_dsp" model
  unsigned seed = 1;
  // Every grouped convolution written as one group, its zero blocks filled
  // in: the same model in its dense form.
  bool denseGroups = false;
  std::optional<PostHeadShape> head = {};
};

Json waveNetModel(const WaveNetShape& shape);

// One WaveNet layer of one channel and kernel 2 with this dilation,
// conditioned on `depth - 1` more (none at depth 0): frames of pre-warm that
// cost little a frame.
std::optional<Json> thinConditions(int depth, int dilation);

// The benchmark's models: depthwise layers of 256 channels and kernel 64,
// and one with every layer option at once.
Json depthwiseModel();
Json everyOptionModel();

// Shapes whose pre-warm a count of their sizes once missed (the pre-warm
// table's families and the tests of the count), each after thin condition
// models of `conditionFrames` each (none at 0):
// - one layer of 256 channels and kernel `kernel`, taps `dilation` frames
//   apart, depthwise or into a bottleneck of one; four condition models;
Json longReachLayer(int kernel, int dilation, bool depthwise, int conditionFrames);
// - a layer-array head of kernel 46 over `channels` depthwise channels,
//   taps `dilation` frames apart, of `outputs` outputs (a second array of
//   that many channels takes them down to one); four condition models;
Json longReachHead(int channels, int outputs, int dilation, int conditionFrames);
// - a post-stack head of `stages` stages of kernel `kernel` over one
//   channel; four condition models;
Json longPostHead(int stages, int kernel, int conditionFrames);
// - `layers` dense layers of 24 channels and kernel 3, `dilation` frames
//   apart; one condition model;
Json denseLayersOf24(int layers, int dilation, int conditionFrames);
// - `layers` depthwise layers of 256 channels and kernel 3 and a dense
//   mixin of a condition of `channels`, from a thin WaveNet after three
//   condition models.
Json denseMixinIntoDepthwise(int channels, int layers, int conditionFrames);

}  // namespace nam::test
