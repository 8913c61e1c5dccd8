#include "audio/nam/NamRenderCost.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "audio/nam/LstmKernels.h"
#include "audio/nam/NamKernels.h"
#include "audio/nam/WaveNetDsp.h"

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
// kCachedHistoryBytes of history in fewer frames than it reaches back, its
// kernel - 1 steps of its dilation) is read from memory, each input's tap
// once a frame (the other row blocks of its group find it cached). Planar
// frames read each input's taps as runs of their own: a block waits on the
// first two far taps of each input (half as long where it reads
// kWaitingFarRuns or more at once, a head over many inputs less) and reads
// its further ones while it waits (a layer or a head of kernel 46 or 64
// reads 45 to 63 at once, each for a fraction of the first's time). Frames
// of channels read all of a tap's inputs as one run, which the core
// fetches ahead. A tap further back than kDistantHistoryBytes waits half as
// long again.
constexpr std::int64_t kCachedHistoryBytes = std::int64_t{2} << 20;
constexpr std::int64_t kDistantHistoryBytes = std::int64_t{16} << 20;
constexpr std::int64_t kWaitedFarTaps = 2;
constexpr std::int64_t kWaitingFarRuns = 32;
constexpr std::int64_t kFarTapWork = 44;
constexpr std::int64_t kFarHeadTapWork = 28;
constexpr std::int64_t kFarNextTapWork = 10;
constexpr std::int64_t kFarFrameTapWork = 12;
// A block of one or two planar rows uses each load of its inputs for one
// or two rows only: where its inputs' taps for a piece of frames
// (kLayerTile) outgrow the core's first cache, it waits on every load (a
// dense mixin of 64 to 256 channels in a depthwise layer's blocks of one
// row: 2 to 4 units a weight). Where a group's taps outgrow its second
// cache, each of its row blocks reads its far taps from memory again (a
// head of kernel 46 and 33 outputs: over 16 channels, 565 KB, once; over
// 32, 1.1 MB, once a block).
constexpr std::int64_t kCachedTileBytes = std::int64_t{32} << 10;
constexpr std::int64_t kFarTileBytes = std::int64_t{1} << 20;
constexpr std::int64_t kUncachedLoadQuarters = 8;
// A product over frames of channels of fewer rows than a lane (8 on
// x86-64-v3: a head of one output, a post-stack head's stage) fills a lane
// a frame for each of its columns and goes through each tap as a product of
// its own.
constexpr std::int64_t kLaneRows = 8;
constexpr std::int64_t kNarrowTapWork = 40;
constexpr std::int64_t kNarrowColumnWork = 16;
// A planar array turns its input, its condition (more than one row of
// each), its output and its head planar or back, a value at a time, each
// frame.
constexpr std::int64_t kPlanarCopyWork = 16;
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

// The products of an array, in a model that writes `rows` history rows a
// frame, over planar frames or frames of channels as the array runs on
// x86-64-v3.
struct ProductWork {
  std::int64_t rows;
  bool planar = true;

  // A product from `in` to `out` rows in `groups` groups, its `kernel` taps
  // `dilation` frames apart, in blocks of at most `blockRows` rows of a group
  // (fewer where it shares the blocks of another operand's groups).
  std::int64_t operator()(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups,
                          std::int64_t dilation = 1, std::int64_t blockRows = 4) const {
    return product(in, out, kernel, groups, dilation, blockRows, kFarTapWork);
  }

  // A 1x1 operand summed in the blocks of another product: its loads.
  std::int64_t sharedOperand(std::int64_t in, std::int64_t out, std::int64_t groups, std::int64_t blockRows) const {
    return product(in, out, 1, groups, 1, blockRows, kFarTapWork, false);
  }

  // A head: a product over the head sum, its far taps waited on least.
  std::int64_t head(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t dilation) const {
    return product(in, out, kernel, 1, dilation, 4, kFarHeadTapWork);
  }

  std::int64_t product(std::int64_t in, std::int64_t out, std::int64_t kernel, std::int64_t groups,
                       std::int64_t dilation, std::int64_t blockRows, std::int64_t waited,
                       bool ownBlocks = true) const {
    const std::int64_t depth = in / groups;
    const std::int64_t groupRows = out / groups;
    if (!planar && out < kLaneRows)
      return kNarrowTapWork * kernel + (kNarrowColumnWork - out) * in * kernel +
             farTaps(in, 1, kernel, dilation, kFarFrameTapWork, kFarFrameTapWork);
    const std::int64_t rowsPerBlock = std::min(blockRows, groupRows);
    const std::int64_t groupBlocks = (groupRows + rowsPerBlock - 1) / rowsPerBlock;
    const std::int64_t blocks = groups * groupBlocks;
    const std::int64_t tileBytes = depth * kernel * kLayerTile * std::int64_t{sizeof(float)};
    // Loads cost a quarter of a multiply-add: a dense block uses each for 4 rows.
    const std::int64_t loadQuarters =
        planar && rowsPerBlock <= 2 && tileBytes > kCachedTileBytes ? kUncachedLoadQuarters : 1;
    std::int64_t work = (ownBlocks ? (out > kCachedLayerRows ? 2 : 1) * kRowBlockWork * blocks : 0) +
                        blocks * depth * kernel * loadQuarters / 4;
    const std::int64_t weights = depth * out * kernel;
    if (weights > kCachedProductWeights) work += weights / 2;
    if (!planar) return work + farTaps(in, 1, kernel, dilation, kFarFrameTapWork, kFarFrameTapWork);
    const std::int64_t readers = tileBytes > kFarTileBytes ? groupBlocks : 1;
    return work + readers * farTaps(in, depth, kernel, dilation, waited, kFarNextTapWork);
  }

  // The taps of `in` inputs read from memory a frame, `depth` inputs a
  // block: the first kWaitedFarTaps of each cost `waited`, the rest `next`.
  // Tap k reaches k steps of `dilation` frames back.
  std::int64_t farTaps(std::int64_t in, std::int64_t depth, std::int64_t kernel, std::int64_t dilation,
                       std::int64_t waited, std::int64_t next) const {
    const std::int64_t step = dilation * rows * std::int64_t{sizeof(float)};
    std::int64_t far = 0;
    for (std::int64_t k = kernel - 1; k >= 1 && k * step > kCachedHistoryBytes; --k) ++far;
    if (depth * far >= kWaitingFarRuns) waited /= 2;
    std::int64_t halves = 0;
    for (std::int64_t k = kernel - far; k < kernel; ++k)
      halves += (k * step > kDistantHistoryBytes ? 3 : 2) * (k - (kernel - far) < kWaitedFarTaps ? waited : next);
    return halves * in / 2;
  }
};

std::int64_t layerWork(const LayerArrayLayout& array, const WaveNetLayerLayout& layer, const ProductWork& product) {
  const std::int64_t c = array.channels;
  const std::int64_t b = array.bottleneck;
  const std::int64_t z = array.zRows(layer);
  // Without a FiLM around it the mixin is summed in the convolution's
  // blocks, of no more rows than a group of either.
  const bool mixinApart = array.film(FilmSlot::ConvPost).active || array.film(FilmSlot::MixinPre).active ||
                          array.film(FilmSlot::MixinPost).active;
  const std::int64_t blockRows =
      mixinApart ? 4 : std::min({std::int64_t{4}, z / array.groupsInput, z / array.groupsMixin});
  std::int64_t work = kLayerStepWork + product(c, z, layer.kernelSize, array.groupsInput, layer.dilation, blockRows) +
                      (mixinApart ? product(array.conditionSize, z, 1, array.groupsMixin)
                                  : product.sharedOperand(array.conditionSize, z, array.groupsMixin, blockRows));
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
  const bool planar = runsPlanar(array, zr::cpu::KernelPath::x86_64_v3);
  const ProductWork product{rows, planar};
  std::int64_t work = kLayerStepWork + product(array.inputSize, array.channels, 1, 1) +
                      product.head(array.headInputs(), array.headSize, array.headKernel, array.headDilation);
  if (planar)
    work += kPlanarCopyWork * ((array.inputSize > 1 ? array.inputSize : 0) +
                               (array.conditionSize > 1 ? array.conditionSize : 0) + array.channels + array.headSize);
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
            const ProductWork product{rows, false};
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
