/*
 * Builds and runs a WaveNet model. Construction reads every weight in a fixed order through one
 * WeightCursor: each array's rechannel matrix, its layers, its head and head bias, then the
 * optional post-stack head, and last the head scale. A condition model reads its own weight span
 * instead. prepare(maxBlock) must run before process: it sizes every history and scratch buffer
 * and then captures raw pointers into them for the kernels, so nothing may be resized after it.
 * Each block runs the condition model first, then the arrays in order. An array's rechannel writes
 * into its first layer's history, each layer writes its residual straight into the next layer's
 * history, and every layer adds to a shared head sum that the array's head convolution reads last.
 */
#include "audio/nam/WaveNetDsp.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <Eigen/Core>

namespace nam {

// Compilation fails if a kernel size the layouts allow could have more taps than the layer kernel
// keeps in its fixed stack storage.
static_assert(kMaxKernelSize <= kMaxLayerKernel, "the layer kernel holds every tap on its stack");

namespace {

// An empty matrix becomes null, so the kernels and filmedInput() can tell an inactive layer1x1,
// head1x1 or FiLM from its pointer alone.
const float* dataOrNull(const Matrix& m) { return m.size() > 0 ? m.data() : nullptr; }

}  // namespace

// The cursor is sequential, so these reads must keep the file's order: taps, conv bias, mixin,
// then layer1x1 and head1x1 with their biases when active, then each active FiLM in slot order.
// Without head1x1, head1x1Rows_ is 0 and its scratch stays empty.
WaveNetLayer::WaveNetLayer(const LayerArrayLayout& array, const WaveNetLayerLayout& layout, WeightCursor& weights,
                           const RenderOptions& options)
    : channels_(array.channels),
      bottleneck_(array.bottleneck),
      kernel_(layout.kernelSize),
      dilation_(layout.dilation),
      gating_(layout.activation.gating),
      conditionRows_(array.conditionSize),
      groupsInput_(array.groupsInput),
      groupsMixin_(array.groupsMixin),
      layer1x1Groups_(array.layer1x1Groups),
      head1x1Rows_(array.head1x1 ? array.head1x1Out : 0),
      head1x1Groups_(array.head1x1Groups),
      primary_(layout.activation.primary, options) {
  if (layout.activation.secondary) secondary_ = ActivationKernel(*layout.activation.secondary, options);
  // The convolution and the mixin both write z, so both take zRows rows, and convBias_ keeps that
  // count for prepare().
  const int z = array.zRows(layout);
  taps_ = weights.conv(z, channels_, kernel_, groupsInput_);
  convBias_ = weights.vector(z);
  mixin_ = weights.conv(z, conditionRows_, 1, groupsMixin_);
  if (array.layer1x1) {
    layer1x1_ = weights.conv(channels_, bottleneck_, 1, layer1x1Groups_);
    layer1x1Bias_ = weights.vector(channels_);
  }
  if (array.head1x1) {
    head1x1_ = weights.conv(head1x1Rows_, bottleneck_, 1, head1x1Groups_);
    head1x1Bias_ = weights.vector(head1x1Rows_);
  }
  for (int i = 0; i < kFilmSlots; ++i) {
    const FilmLayout& film = array.films[static_cast<std::size_t>(i)];
    if (!film.active) continue;
    Film& f = films_[i];
    f.rows = array.filmRows(static_cast<FilmSlot>(i), layout);
    f.shift = film.shift;
    f.groups = film.groups;
    // A FiLM with shift reads twice its rows of weights and bias. For example, 16 modulated rows
    // become 32 weight rows.
    const int rows = (f.shift ? 2 : 1) * f.rows;
    f.weights = weights.conv(rows, conditionRows_, 1, film.groups);
    f.bias = weights.vector(rows);
  }
}

// Keeps dilation x (kernel - 1) past frames. Kernel 3 with dilation 4 keeps 8. Only the history
// layout for the chosen path is prepared, and the filmed copy only when a FiLM sits before the
// convolution.
void WaveNetLayer::prepare(int maxBlock, bool planar) {
  const int history = dilation_ * (kernel_ - 1);
  const bool filmed = films_[static_cast<int>(FilmSlot::ConvPre)].weights.size() > 0;
  if (planar) {
    planarInput_.prepare(channels_, history, maxBlock);
    if (filmed) planarFilmedInput_.prepare(channels_, history, maxBlock);
  } else {
    input_.prepare(channels_, history, maxBlock);
    if (filmed) filmedInput_.prepare(channels_, history, maxBlock);
  }
  // The scratch depends on the tile width and not on maxBlock, because the kernels walk a block in
  // tiles of kLayerTile frames.
  z_.setZero(convBias_.size(), kLayerTile);
  if (gating_ == GatingMode::Blended) preActivation_.setZero(bottleneck_, kLayerTile);
  int filmRows = 0;
  // One scratch serves every FiLM, so it takes the widest. A shifted 8-row FiLM (16 rows) beside
  // an unshifted 12-row one gives 16.
  for (const Film& film : films_)
    if (film.weights.size() > 0) filmRows = std::max(filmRows, (film.shift ? 2 : 1) * film.rows);
  filmScratch_.setZero(filmRows, kLayerTile);
  mixinScratch_.setZero(convBias_.size(), kLayerTile);
  conditionScratch_.setZero(conditionRows_, kLayerTile);
  head1x1Scratch_.setZero(head1x1Rows_, kLayerTile);
  layer1x1Scratch_.setZero(channels_, kLayerTile);

  // Where the kernels find it all, now that nothing moves any more.
  weights_ = {
      .channels = channels_,
      .bottleneck = bottleneck_,
      .kernel = kernel_,
      .dilation = dilation_,
      .gating = gating_,
      .taps = taps_.data(),
      .groupsInput = groupsInput_,
      .convBias = convBias_.data(),
      .mixin = mixin_.data(),
      .groupsMixin = groupsMixin_,
      .layer1x1 = dataOrNull(layer1x1_),
      .layer1x1Bias = layer1x1Bias_.data(),
      .layer1x1Groups = layer1x1Groups_,
      .head1x1 = dataOrNull(head1x1_),
      .head1x1Bias = head1x1Bias_.data(),
      .head1x1Rows = head1x1Rows_,
      .head1x1Groups = head1x1Groups_,
      .films = {},
      .primary = primary_.params(),
      .secondary = secondary_.params(),
  };
  // Inactive slots get a null weight pointer, which is how the kernels skip them.
  for (int i = 0; i < kFilmSlots; ++i) {
    const Film& f = films_[i];
    weights_.films[i] = {
        .weights = dataOrNull(f.weights), .bias = f.bias.data(), .rows = f.rows, .shift = f.shift, .groups = f.groups};
  }
  scratch_ = {.z = z_.data(),
              .preActivation = preActivation_.data(),
              .filmScratch = filmScratch_.data(),
              .mixinScratch = mixinScratch_.data(),
              .conditionScratch = conditionScratch_.data(),
              .head1x1Scratch = head1x1Scratch_.data(),
              .layer1x1Scratch = layer1x1Scratch_.data()};
}

// This reads weights_, so it only holds after prepare().
bool WaveNetLayer::filmedInput() const { return weights_.films[static_cast<int>(FilmSlot::ConvPre)].weights != nullptr; }

// The caller makes room in input_ and writes this block's frames there before the call. The filmed
// history is written by the kernel itself, so room is made for it here. Both advance only after
// the kernel, so the next block's taps see these frames as history.
void WaveNetLayer::process(const Kernels& kernels, const ConstFrameBlock& condition, const FrameBlock& headSum,
                           const FrameBlock& output, int n) noexcept {
  WaveNetLayerBlock block{.layer = weights_,
                          .scratch = scratch_,
                          .input = input_.nextFrames().data,
                          .filmedInput = nullptr,
                          .condition = condition,
                          .headSum = headSum,
                          .output = output};
  const bool filmed = filmedInput();
  if (filmed) {
    filmedInput_.makeRoom(n);
    block.filmedInput = filmedInput_.nextFrames().data;
  }
  kernels.waveNetLayer(block, n);
  input_.advance(n);
  if (filmed) filmedInput_.advance(n);
}

// This mirrors process() on planar histories. The next and plane pointers are taken before
// advancing, for the same reason.
void WaveNetLayer::processPlanar(const Kernels& kernels, const float* condition, std::ptrdiff_t conditionPlane,
                                 float* headSum, std::ptrdiff_t headPlane, float* output, std::ptrdiff_t outputPlane,
                                 int n) noexcept {
  PlanarLayerBlock block{.layer = weights_,
                         .scratch = scratch_,
                         .input = planarInput_.next(),
                         .inputPlane = planarInput_.plane(),
                         .condition = condition,
                         .conditionPlane = conditionPlane,
                         .conditionRows = conditionRows_,
                         .headSum = headSum,
                         .headPlane = headPlane,
                         .output = output,
                         .outputPlane = outputPlane};
  const bool filmed = filmedInput();
  if (filmed) {
    planarFilmedInput_.makeRoom(n);
    block.filmedInput = planarFilmedInput_.next();
    block.filmedPlane = planarFilmedInput_.plane();
  }
  kernels.planarLayer(block, n);
  planarInput_.advance(n);
  if (filmed) planarFilmedInput_.advance(n);
}

namespace {

// Any grouped convolution counts, including one in an active FiLM, since a grouped layer always
// runs planar.
bool grouped(const LayerArrayLayout& layout) {
  if (layout.groupsInput > 1 || layout.groupsMixin > 1 || layout.layer1x1Groups > 1 || layout.head1x1Groups > 1)
    return true;
  for (const FilmLayout& film : layout.films)
    if (film.active && film.groups > 1) return true;
  return false;
}

// The narrowest arrays that run faster on frames of channels, measured on
// plain arrays of 16 to 64 channels: from 16 channels on the baseline path
// (by 2 to 10%), from about 48 on x86-64-v3 (24 and 32 channels render 5 to
// 10% faster planar there).
int minFrameChannels(zr::cpu::KernelPath path) { return path == zr::cpu::KernelPath::x86_64_v3 ? 48 : 16; }

}  // namespace

// Channels 32 and bottleneck 32 run planar on x86-64-v3 (32 < 48). On the baseline path they run
// as frames of channels (32 >= 16), unless some convolution is grouped.
bool runsPlanar(const LayerArrayLayout& layout, zr::cpu::KernelPath path) {
  return grouped(layout) || std::min(layout.channels, layout.bottleneck) < minFrameChannels(path);
}

// The planar choice uses the baseline thresholds when the requested path cannot run on this CPU.
LayerArray::LayerArray(const LayerArrayLayout& layout, WeightCursor& weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)),
      planar_(runsPlanar(layout,
                         zr::cpu::canRun(options.kernelPath) ? options.kernelPath : zr::cpu::KernelPath::baseline)),
      channels_(layout.channels),
      conditionRows_(layout.conditionSize),
      headKernel_(layout.headKernel),
      headDilation_(layout.headDilation),
      hasHeadBias_(layout.headBias) {
  rechannel_ = weights.matrix(layout.channels, layout.inputSize);
  for (const WaveNetLayerLayout& layer : layout.layers) layers_.emplace_back(layout, layer, weights, options);
  head_ = weights.conv(layout.headSize, layout.headInputs(), layout.headKernel, 1);
  if (layout.headBias) headBias_ = weights.vector(layout.headSize);
}

void LayerArray::prepare(int maxBlock) {
  for (WaveNetLayer& layer : layers_) layer.prepare(maxBlock, planar_);
  // The head's taps sit side by side, so its columns divided by the kernel give its inputs. A 1 x
  // 48 head with kernel 3 reads 16 rows of head sum.
  const int headInputs = static_cast<int>(head_.cols()) / headKernel_;
  const int headHistory = headDilation_ * (headKernel_ - 1);
  if (planar_) {
    planarHeadSum_.prepare(headInputs, headHistory, maxBlock);
    preparePlanar(planarInput_, maxBlock, static_cast<int>(rechannel_.cols()));
    preparePlanar(planarCondition_, maxBlock, conditionRows_);
    preparePlanar(planarOutput_, maxBlock, channels_);
    preparePlanar(planarHead_, maxBlock, static_cast<int>(head_.rows()));
  } else {
    headSum_.prepare(headInputs, headHistory, maxBlock);
  }
  // Both paths leave output_ and headOutput_ as frames of channels, because the next array and
  // WaveNetDsp read them that way.
  output_.setZero(channels_, maxBlock);
  headOutput_.setZero(head_.rows(), maxBlock);
}

void LayerArray::processPlanar(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn,
                               int n) noexcept {
  // Each head-sum row is one plane of n frames. It is seeded from the previous array's head
  // output, or zeroed for the first array.
  planarHeadSum_.makeRoom(n);
  float* headSum = planarHeadSum_.next();
  const std::ptrdiff_t headPlane = planarHeadSum_.plane();
  for (Eigen::Index r = 0; r < head_.cols() / headKernel_; ++r) {
    Eigen::Map<Vector> sum(headSum + r * headPlane, n);
    if (headIn != nullptr)
      sum = headIn->row(r).head(n).transpose();
    else
      sum.setZero();
  }
  // A row of frames can be read where it lies; frames of several channels
  // are turned planar first.
  const auto planarOf = [n](const ConstFrameBlock& frames, Matrix& planar) -> std::pair<const float*, std::ptrdiff_t> {
    // A single contiguous row is already planar and is read in place. Its plane distance is never
    // used.
    if (frames.rows == 1 && frames.stride == 1) return {frames.data, 0};
    // The planar matrix is frames x channels, column-major. Each channel's n frames are therefore
    // contiguous, and channels lie planar.rows() floats apart.
    planar.topRows(n) = Eigen::Map<const Matrix, 0, Eigen::OuterStride<>>(frames.data, frames.rows, n,
                                                                         Eigen::OuterStride<>(frames.stride))
                            .transpose();
    return {planar.data(), planar.rows()};
  };
  const auto [inputData, inputPlane] = planarOf(input, planarInput_);
  const auto [conditionData, conditionPlane] = planarOf(condition, planarCondition_);
  const PlanarOperand in{.w = rechannel_.data(), .depth = input.rows, .x = inputData, .plane = inputPlane};
  // The rechannel product lands directly in the first layer's history, with no copy between them.
  PlanarHistory& first = layers_.front().planarInput();
  first.makeRoom(n);
  kernels_.planarProduct(
      {.rows = channels_, .ops = &in, .opCount = 1, .out = first.next(), .outPlane = first.plane()}, n);
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    // Only the last layer writes to planarOutput_. Every other layer's residual goes straight into
    // the next layer's history.
    float* output = planarOutput_.data();
    std::ptrdiff_t outputPlane = planarOutput_.rows();
    if (i + 1 < layers_.size()) {
      PlanarHistory& next = layers_[i + 1].planarInput();
      next.makeRoom(n);
      output = next.next();
      outputPlane = next.plane();
    }
    layers_[i].processPlanar(kernels_, conditionData, conditionPlane, headSum, headPlane, output, outputPlane, n);
  }
  const PlanarOperand head{.w = head_.data(),
                           .depth = static_cast<int>(head_.cols()) / headKernel_,
                           .kernel = headKernel_,
                           .dilation = headDilation_,
                           .x = headSum,
                           .plane = headPlane};
  kernels_.planarProduct({.rows = static_cast<int>(head_.rows()),
                          .ops = &head,
                          .opCount = 1,
                          .bias = hasHeadBias_ ? headBias_.data() : nullptr,
                          .out = planarHead_.data(),
                          .outPlane = planarHead_.rows()},
                         n);
  // This advances only after the head convolution has read this block's head sum together with its
  // kept history.
  planarHeadSum_.advance(n);
  // The results are turned back into frames of channels for the next array and the model's head.
  headOutput_.leftCols(n) = planarHead_.topRows(n).transpose();
  output_.leftCols(n) = planarOutput_.topRows(n).transpose();
}

void LayerArray::process(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn,
                         int n) noexcept {
  if (planar_) {
    processPlanar(input, condition, headIn, n);
    return;
  }
  // The frames path works like the planar one. Here the head sum is one HistoryBuffer shared by
  // all layers through the same FrameBlock.
  headSum_.makeRoom(n);
  if (headIn != nullptr)
    headSum_.next(n) = headIn->leftCols(n);
  else
    headSum_.next(n).setZero();
  const FrameBlock headSum = headSum_.nextFrames();
  layers_.front().input().makeRoom(n);
  kernels_.matMul({.a = rechannel_.data(),
                   .rows = static_cast<int>(rechannel_.rows()),
                   .depth = static_cast<int>(rechannel_.cols()),
                   .b = input,
                   .out = layers_.front().input().nextFrames()},
                  n);
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    FrameBlock output = framesOf(output_);
    if (i + 1 < layers_.size()) {
      HistoryBuffer& next = layers_[i + 1].input();
      next.makeRoom(n);
      output = next.nextFrames();
    }
    layers_[i].process(kernels_, condition, headSum, output, n);
  }
  // The head convolution reads the head sum's history through its kernel and dilation, so headSum_
  // keeps headDilation_ x (headKernel_ - 1) past frames.
  kernels_.matMul({.a = head_.data(),
                   .rows = static_cast<int>(head_.rows()),
                   .depth = headSum.rows,
                   .b = asConst(headSum),
                   .out = framesOf(headOutput_),
                   .bias = hasHeadBias_ ? headBias_.data() : nullptr,
                   .kernel = headKernel_,
                   .dilation = headDilation_},
                  n);
  headSum_.advance(n);
}

// Each stage's input count is the previous stage's output count, and only the last stage produces
// outChannels. With kernels {3, 1}, 8 inputs, 16 channels and 1 output, the taps are 16 x 24 and 1
// x 16.
PostHead::PostHead(const PostHeadLayout& layout, WeightCursor& weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)), activation_(layout.activation, options) {
  int in = layout.inChannels;
  for (std::size_t i = 0; i < layout.kernelSizes.size(); ++i) {
    const int out = i + 1 == layout.kernelSizes.size() ? layout.outChannels : layout.channels;
    Stage stage;
    stage.kernel = layout.kernelSizes[i];
    stage.taps = weights.conv(out, in, stage.kernel, 1);
    stage.bias = weights.vector(out);
    stages_.push_back(std::move(stage));
    in = out;
  }
}

// Stage histories keep kernel - 1 frames with no dilation. Their row counts come from each stage's
// taps columns divided by the kernel.
void PostHead::prepare(int maxBlock) {
  for (Stage& stage : stages_)
    stage.input.prepare(static_cast<int>(stage.taps.cols()) / stage.kernel, stage.kernel - 1, maxBlock);
  output_.setZero(stages_.back().taps.rows(), maxBlock);
}

void PostHead::process(const Matrix& head, float scale, int n) noexcept {
  stages_.front().input.makeRoom(n);
  // The head scale is applied once, on entry to the first stage.
  stages_.front().input.next(n) = scale * head.leftCols(n);
  for (std::size_t i = 0; i < stages_.size(); ++i) {
    Stage& stage = stages_[i];
    // The activation comes first and the convolution keeps the activated
    // frames as its history.
    const FrameBlock in = stage.input.nextFrames();
    kernels_.activate(activation_.params(), in, n);
    FrameBlock out = framesOf(output_);
    if (i + 1 < stages_.size()) {
      stages_[i + 1].input.makeRoom(n);
      out = stages_[i + 1].input.nextFrames();
    }
    // A stage writes into the next stage's history, and only the last stage writes output_.
    kernels_.matMul({.a = stage.taps.data(),
                     .rows = static_cast<int>(stage.taps.rows()),
                     .depth = in.rows,
                     .b = asConst(in),
                     .out = out,
                     .bias = stage.bias.data(),
                     .kernel = stage.kernel},
                    n);
    stage.input.advance(n);
  }
}

// A condition model runs on its own weight span, not on this cursor. The head scale is the last
// weight this model reads.
WaveNetDsp::WaveNetDsp(const WaveNetLayout& layout, std::span<const float> weights, const RenderOptions& options) {
  if (layout.condition) {
    const ModelLayout& condition = *layout.condition;
    if (const auto* waveNet = std::get_if<WaveNetLayout>(&condition.architecture))
      conditionWaveNet_ = std::make_unique<WaveNetDsp>(*waveNet, condition.weights, options);
    else
      conditionModel_ = makeDsp(condition, options);
    conditionRows_ = outputChannels(condition);
  }
  WeightCursor cursor(weights);
  for (const LayerArrayLayout& array : layout.arrays) arrays_.emplace_back(array, cursor, options);
  if (layout.head) postHead_.emplace(*layout.head, cursor, options);
  headScale_ = cursor.next();
}

// condition_ is only needed for a non-WaveNet condition. A condition WaveNet hands out its own
// head matrix instead.
void WaveNetDsp::prepare(int maxBlock) {
  if (conditionWaveNet_) conditionWaveNet_->prepare(maxBlock);
  if (conditionModel_) {
    conditionModel_->prepare(maxBlock);
    condition_.setZero(conditionRows_, maxBlock);
  }
  for (LayerArray& array : arrays_) array.prepare(maxBlock);
  if (postHead_) postHead_->prepare(maxBlock);
  scaledHead_.setZero(arrays_.back().headOutput().rows(), maxBlock);
}

// With no condition model, the raw input itself conditions the layers, as one row of frames with
// stride 1.
ConstFrameBlock WaveNetDsp::processCondition(const float* in, int n) noexcept {
  if (conditionWaveNet_) return framesOf(conditionWaveNet_->processHead(in, n));
  if (!conditionModel_) return {in, 1, 1};
  // Its outputs come frame after frame, as the layers take them.
  conditionModel_->process(in, condition_.data(), n);
  return framesOf(std::as_const(condition_));
}

// Every array sees the same condition frames for this block.
const Matrix& WaveNetDsp::processHead(const float* in, int n) noexcept {
  runArrays({in, 1, 1}, processCondition(in, n), n);
  if (postHead_) {
    postHead_->process(arrays_.back().headOutput(), headScale_, n);
    return postHead_->output();
  }
  scaledHead_.leftCols(n) = headScale_ * arrays_.back().headOutput().leftCols(n);
  return scaledHead_;
}

// Array 0 takes the raw input with a zero head sum. Each later array takes the previous array's
// residual output and continues from its head output.
void WaveNetDsp::runArrays(const ConstFrameBlock& input, const ConstFrameBlock& condition, int n) noexcept {
  for (std::size_t i = 0; i < arrays_.size(); ++i) {
    if (i == 0)
      arrays_[i].process(input, condition, nullptr, n);
    else
      arrays_[i].process(framesOf(arrays_[i - 1].output()), condition, &arrays_[i - 1].headOutput(), n);
  }
}

// Only row 0 of the head output, channel 0, reaches out.
void WaveNetDsp::process(const float* in, float* out, int n) noexcept {
  Eigen::Map<Matrix>(out, 1, n) = processHead(in, n).topLeftCorner(1, n);
}

}  // namespace nam
