#include "audio/nam/NamRenderCost.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "audio/nam/LstmKernels.h"
#include "audio/nam/NamKernels.h"

namespace nam {

namespace {

// The floats of a history of `history` frames before blocks of `block`, as
// a HistoryBuffer holds them.
std::int64_t historyFloats(std::int64_t channels, std::int64_t history, std::int64_t block) {
  return channels * (history + std::max(block, history));
}

// The same as a PlanarHistory holds them, each plane padded. A WaveNet
// array may run planar on one CPU path and not the other: its buffers are
// counted as planes.
std::int64_t planarHistoryFloats(std::int64_t channels, std::int64_t history, std::int64_t block) {
  return channels * planarPlane(history + std::max(block, history));
}

// A WaveNet layer's input (twice with a FiLM before its convolution) and
// its scratch of kLayerTile frames.
std::int64_t layerFloats(const LayerArrayLayout& array, const WaveNetLayerLayout& layer, std::int64_t block) {
  std::int64_t filmRows = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i)
    if (array.films[i].active)
      filmRows = std::max<std::int64_t>(
          filmRows, (array.films[i].shift ? 2 : 1) * std::int64_t{array.filmRows(static_cast<FilmSlot>(i), layer)});
  const std::int64_t scratchRows = 2 * std::int64_t{array.zRows(layer)} +
                                   (layer.activation.gating == GatingMode::Blended ? array.bottleneck : 0) + filmRows +
                                   array.conditionSize + (array.head1x1 ? array.head1x1Out : 0) + array.channels;
  const std::int64_t inputs = array.film(FilmSlot::ConvPre).active ? 2 : 1;
  return inputs * planarHistoryFloats(array.channels, std::int64_t{layer.dilation} * (layer.kernelSize - 1), block) +
         scratchRows * kLayerTile;
}

// A layer array: its layers, its head sum, its output and head output, and
// the planar copies of its input, condition, output and head.
std::int64_t arrayFloats(const LayerArrayLayout& array, std::int64_t block) {
  std::int64_t floats =
      planarHistoryFloats(array.headInputs(), std::int64_t{array.headDilation} * (array.headKernel - 1), block) +
      planarPlane(block) * (array.inputSize + array.conditionSize + std::int64_t{array.channels} + array.headSize) +
      block * (std::int64_t{array.channels} + array.headSize);
  for (const WaveNetLayerLayout& layer : array.layers) floats += layerFloats(array, layer, block);
  return floats;
}

std::int64_t postHeadFloats(const PostHeadLayout& head, std::int64_t block) {
  std::int64_t floats = block * head.outChannels;
  std::int64_t in = head.inChannels;
  for (std::size_t i = 0; i < head.kernelSizes.size(); ++i) {
    floats += historyFloats(in, head.kernelSizes[i] - 1, block);
    in = i + 1 == head.kernelSizes.size() ? head.outChannels : head.channels;
  }
  return floats;
}

// The largest part of a model's buffers, named where it stands in the file.
struct RenderPart {
  std::string where;
  std::int64_t floats = 0;
};

// Adds the floats of the model's buffers (its condition models' included)
// to `total`; with `largest`, keeps there the largest of its parts: a layer
// array, a post-stack head, a model of another architecture.
void addRenderFloats(const ModelLayout& layout, std::int64_t block, const std::string& where, std::int64_t& total,
                     RenderPart* largest) {
  const auto part = [&](std::int64_t floats, const auto& name) {
    total += floats;
    if (largest != nullptr && floats > largest->floats) *largest = {name(), floats};
  };
  const std::string config = largest != nullptr ? where + "config" : std::string();
  std::visit(
      [&](const auto& architecture) {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          part(historyFloats(1, architecture.receptiveField - 1, block), [&] { return config; });
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          std::int64_t floats = planarPlane(block) * architecture.channels;
          for (std::size_t i = 0; i < architecture.dilations.size(); ++i)
            floats += planarHistoryFloats(i == 0 ? 1 : architecture.channels, architecture.dilations[i], block);
          part(floats, [&] { return config; });
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          // Each layer's state and scratch, and its description for the
          // kernel in a vector that grows a layer at a time.
          const std::int64_t padded = (architecture.hiddenSize + kLstmUnitGroup - 1) / kLstmUnitGroup * kLstmUnitGroup;
          const std::int64_t blockFloats = 2 * std::int64_t{sizeof(LstmLayerBlock)} / std::int64_t{sizeof(float)};
          part((3 * padded + blockFloats) * architecture.layers, [&] { return config; });
        } else {
          if (const ModelLayout* condition = architecture.condition.get()) {
            if (!std::holds_alternative<WaveNetLayout>(condition->architecture))
              total += block * outputChannels(*condition);
            addRenderFloats(*condition, block, where + "config.condition_dsp.", total, largest);
          }
          for (std::size_t i = 0; i < architecture.arrays.size(); ++i)
            part(arrayFloats(architecture.arrays[i], block),
                 [&] { return config + ".layers[" + std::to_string(i) + "]"; });
          if (architecture.head) part(postHeadFloats(*architecture.head, block), [&] { return config + ".head"; });
          total += block * architecture.arrays.back().headSize;
        }
      },
      layout.architecture);
}

// What the renderer does a frame besides one multiply-add a weight held, in
// multiply-adds of a dense layer of 256 channels (its products' rate),
// measured on the x86-64-v3 path with models of each shape just under the
// cap (`NamModelBenchmark`'s pre-warm table). A product goes block by block
// of up to 4 rows of one group, each block loading each of its inputs once
// a frame, so a block costs a setup and its loads whatever its rows: a
// grouped or depthwise convolution costs far more than its weights. Every
// row of an activation, a FiLM or a sum is a pass over the frames, and a
// layer a step besides.
constexpr std::int64_t kRowBlockWork = 6;
constexpr std::int64_t kRowPassWork = 4;
constexpr std::int64_t kLayerStepWork = 8;
// A layer of more rows than this finds its piece of frames outside the
// core's cache at each pass: its passes and row blocks cost twice as much
// (depthwise layers of 256 channels against 64, alike otherwise).
constexpr std::int64_t kCachedLayerRows = 128;
// A product of more weights than this reads them from beyond the core's
// cache each piece of frames, half a multiply-add more a weight (layers of
// 256 channels and kernel 16 against kernel 3).
constexpr std::int64_t kCachedProductWeights = std::int64_t{1} << 18;
// A tap further back than the caches hold (the model writes
// kCachedHistoryBytes of history in fewer frames than its delay) is read
// from memory, each input's tap once a frame (the other row blocks of its
// group find it cached). A group of many rows has other work to do while
// it waits; one of a few rows (a depthwise convolution, a head of one or two
// outputs) waits on every such tap: a layer's convolution reads a few of
// them a block (groups of 3 to 8 rows, in blocks of 3 or 4 rows, wait
// longest, and so do the taps of a layer of few channels, with no other
// group's rows to work on meanwhile), a head over many inputs all of them at
// once. A tap further back than kDistantHistoryBytes waits half as long again.
constexpr std::int64_t kCachedHistoryBytes = std::int64_t{2} << 20;
constexpr std::int64_t kDistantHistoryBytes = std::int64_t{16} << 20;
constexpr std::int64_t kWaitingGroupRows = 32;
constexpr std::int64_t kNarrowLayerRows = 16;
constexpr std::int64_t kFarLayerTapWork = 44;
constexpr std::int64_t kFarNarrowGroupTapWork = 72;
constexpr std::int64_t kFarHeadTapWork = 28;
// An LSTM goes a frame at a time: every weight is read again each frame
// (from memory once a layer's outgrow the caches, kCachedLstmWeights), and
// each layer waits on its last frame's activations.
constexpr std::int64_t kLstmWeightWork = 1;
constexpr std::int64_t kLstmFarWeightWork = 4;
constexpr std::int64_t kCachedLstmWeights = std::int64_t{1} << 18;
constexpr std::int64_t kLstmLayerStepWork = 512;
// A ConvNet block's product runs at about two thirds of the rate of a
// WaveNet layer's of the same channels and kernel: a unit more for each
// kConvNetWeightsPerUnit of its weights.
constexpr std::int64_t kConvNetWeightsPerUnit = 2;
// A Linear model's taps all reach back through its one history.
constexpr std::int64_t kLinearTapWork = 1;

// The history rows the renderer writes a frame for the model and its
// condition models.
std::int64_t historyRows(const ModelLayout& layout) {
  return std::visit(
      [](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return 1;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          return 1 + architecture.channels * static_cast<std::int64_t>(architecture.dilations.size() - 1);
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          return 0;
        } else {
          std::int64_t rows = architecture.condition ? historyRows(*architecture.condition) : 0;
          for (const LayerArrayLayout& array : architecture.arrays)
            rows += array.headInputs() + array.channels * static_cast<std::int64_t>(array.layers.size());
          return rows;
        }
      },
      layout.architecture);
}

// A product from `in` to `out` rows in `groups` groups, its taps `dilation`
// frames apart, in a model that writes `rows` history rows a frame; a tap
// read from memory costs `farTapWork`.
struct ProductWork {
  std::int64_t rows;
  std::int64_t farTapWork = kFarLayerTapWork;

  std::int64_t operator()(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups,
                          std::int64_t dilation = 1) const {
    const std::int64_t blocks = groups * ((out / groups + 3) / 4);
    // Loads cost a quarter of a multiply-add: a dense block uses each for 4 rows.
    std::int64_t work = (out > kCachedLayerRows ? 2 : 1) * kRowBlockWork * blocks + blocks * (in / groups) * kernel / 4;
    const std::int64_t weights = in / groups * out * kernel;
    if (weights > kCachedProductWeights) work += weights / 2;
    const std::int64_t groupRows = out / groups;
    const std::int64_t reach = dilation * rows * std::int64_t{sizeof(float)};
    if (kernel > 1 && groupRows <= kWaitingGroupRows && reach > kCachedHistoryBytes) {
      const std::int64_t tap =
          groupRows >= 3 && (groupRows <= 8 || in <= kNarrowLayerRows) ? std::max(farTapWork, kFarNarrowGroupTapWork)
                                                                         : farTapWork;
      work += (reach > kDistantHistoryBytes ? 3 : 2) * tap * in * (kernel - 1) / 2;
    }
    return work;
  }
};

std::int64_t layerWork(const LayerArrayLayout& array, const WaveNetLayerLayout& layer, const ProductWork& product) {
  const std::int64_t c = array.channels;
  const std::int64_t b = array.bottleneck;
  const std::int64_t z = array.zRows(layer);
  std::int64_t work = kLayerStepWork + product(c, z, layer.kernelSize, array.groupsInput, layer.dilation) +
                      product(array.conditionSize, z, 1, array.groupsMixin);
  std::int64_t passes = z + b + c;
  if (array.layer1x1) work += product(b, c, 1, array.layer1x1Groups);
  if (array.head1x1) work += product(b, array.head1x1Out, 1, array.head1x1Groups);
  for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmSlots); ++i) {
    const FilmLayout& film = array.films[i];
    if (!film.active) continue;
    const std::int64_t rows = array.filmRows(static_cast<FilmSlot>(i), layer);
    work += product(array.conditionSize, (film.shift ? 2 : 1) * rows, 1, film.groups);
    passes += rows;
  }
  return work + (c > kCachedLayerRows ? 2 : 1) * kRowPassWork * passes;
}

std::int64_t arrayWork(const LayerArrayLayout& array, std::int64_t rows) {
  const ProductWork product{rows};
  const ProductWork head{rows, kFarHeadTapWork};
  std::int64_t work = kLayerStepWork + product(array.inputSize, array.channels, 1, 1) +
                      head(array.headInputs(), array.headSize, array.headKernel, 1, array.headDilation);
  for (const WaveNetLayerLayout& layer : array.layers) work += layerWork(array, layer, product);
  return work;
}

// The work of a frame of the model and its condition models besides their
// weights, in a file whose models write `rows` history rows a frame.
std::int64_t frameOverhead(const ModelLayout& layout, std::int64_t rows) {
  return std::visit(
      [rows](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return kLinearTapWork * architecture.receptiveField;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          const ProductWork product{rows};
          std::int64_t work = 0;
          for (std::size_t i = 0; i < architecture.dilations.size(); ++i) {
            const std::int64_t in = i == 0 ? 1 : architecture.channels;
            work += kLayerStepWork + kRowPassWork * architecture.channels +
                    product(in, architecture.channels, 2, 1, architecture.dilations[i]) +
                    in * architecture.channels * 2 / kConvNetWeightsPerUnit;
          }
          return work;
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          const std::int64_t h = architecture.hiddenSize;
          std::int64_t work = 0;
          for (int layer = 0; layer < architecture.layers; ++layer) {
            const std::int64_t weights = 4 * h * ((layer == 0 ? architecture.inputSize : h) + h);
            work += kLstmLayerStepWork + (weights > kCachedLstmWeights ? kLstmFarWeightWork : kLstmWeightWork) * weights;
          }
          return work;
        } else {
          std::int64_t work = architecture.condition ? frameOverhead(*architecture.condition, rows) : 0;
          for (const LayerArrayLayout& array : architecture.arrays) work += arrayWork(array, rows);
          if (architecture.head) {
            const ProductWork product{rows};
            std::int64_t in = architecture.head->inChannels;
            for (std::size_t i = 0; i < architecture.head->kernelSizes.size(); ++i) {
              const std::int64_t out = i + 1 == architecture.head->kernelSizes.size() ? architecture.head->outChannels
                                                                                     : architecture.head->channels;
              work += kLayerStepWork + kRowPassWork * in + product(in, out, architecture.head->kernelSizes[i], 1);
              in = out;
            }
          }
          return work;
        }
      },
      layout.architecture);
}

std::int64_t frameOverhead(const ModelLayout& layout) { return frameOverhead(layout, historyRows(layout)); }

}  // namespace

void checkRenderCost(const ModelLayout& layout, const std::string& where) {
  const std::int64_t bytes = renderBytes(layout);
  if (bytes > kMaxRenderBytes)
    refuse([&] {
      std::int64_t total = 0;
      RenderPart largest;
      addRenderFloats(layout, kMaxRenderBlock, where, total, &largest);
      return where + "buffers of " + std::to_string(bytes) + " bytes for the renderer's blocks of " +
             std::to_string(kMaxRenderBlock) + " frames, over the limit of " + std::to_string(kMaxRenderBytes) +
             " (the largest part, " + largest.where + ", " +
             std::to_string(largest.floats * std::int64_t{sizeof(float)}) + " bytes)";
    });
  const std::int64_t work = prewarmWork(layout);
  if (work > kMaxPrewarmWork)
    refuse([&] {
      return where + "pre-warm of " + std::to_string(work) + " units of work (" +
             std::to_string(prewarmFrames(layout)) + " frames, each of " + std::to_string(layout.weightsHeld) +
             " weights held and " + std::to_string(frameOverhead(layout)) +
             " for its layers' other work), over the limit of " + std::to_string(kMaxPrewarmWork);
    });
}

std::int64_t lstmPrewarmFrames(double sampleRate) {
  const double rate = sampleRate > 0.0 ? sampleRate : kLstmDefaultRate;
  return static_cast<std::int64_t>(std::min(0.5 * rate, static_cast<double>(kMaxReceptiveField)));
}

std::int64_t prewarmFrames(const ModelLayout& layout) {
  return std::visit(
      [&layout](const auto& architecture) -> std::int64_t {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>) {
          return architecture.receptiveField;
        } else if constexpr (std::is_same_v<T, ConvNetLayout>) {
          std::int64_t frames = 1;
          for (int dilation : architecture.dilations) frames += dilation;
          return frames;
        } else if constexpr (std::is_same_v<T, LstmLayout>) {
          return lstmPrewarmFrames(layout.sampleRate);
        } else {
          return waveNetReceptiveField(architecture) +
                 (architecture.condition ? prewarmFrames(*architecture.condition) : 1);
        }
      },
      layout.architecture);
}

std::int64_t renderBytes(const ModelLayout& layout, int maxBlock) {
  // The model's silence and discarded output for its pre-warm.
  std::int64_t floats = 2 * std::int64_t{maxBlock};
  addRenderFloats(layout, maxBlock, "", floats, nullptr);
  return floats * std::int64_t{sizeof(float)};
}

std::int64_t prewarmWork(const ModelLayout& layout) {
  return prewarmFrames(layout) * (layout.weightsHeld + frameOverhead(layout));
}

}  // namespace nam
