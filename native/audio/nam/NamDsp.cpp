/*
 * Reads a layout's weights front to back into Eigen vectors and matrices, keeps the sliding input
 * histories the layers convolve over, picks the kernel set for a CPU path and builds the renderer
 * matching a layout's architecture. Each history must be prepared before makeRoom is called for a
 * block.
 */
#include "audio/nam/NamDsp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "audio/nam/ConvNetDsp.h"
#include "audio/nam/LinearDsp.h"
#include "audio/nam/LstmDsp.h"
#include "audio/nam/NamKernels.h"
#include "audio/nam/WaveNetDsp.h"

namespace nam {

// Throws if a layout's shapes ask for more weights than the list holds.
float WeightCursor::next() {
  if (position_ >= weights_.size()) throw std::logic_error("model weights read past their end");
  return weights_[position_++];
}

Vector WeightCursor::vector(int size) {
  Vector v(size);
  for (int i = 0; i < size; ++i) v(i) = next();
  return v;
}

// The file's order is row by row: a 2x3 matrix is filled (0,0), (0,1), (0,2), (1,0) and so on.
Matrix WeightCursor::matrix(int rows, int cols) {
  Matrix m(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m(r, c) = next();
  return m;
}

// For each output, the file gives weights for each input of its group and each tap. Output o is
// placed at row o % outPerGroup, inside group g's column block, tap by tap. Example: out=in=4,
// kernel=2, groups=2 gives a 2x8 matrix, and o=3, i=1, k=1 lands at row 1, column (1*2+1)*2+1=7.
Matrix WeightCursor::conv(int out, int in, int kernel, int groups) {
  const int outPerGroup = out / groups;
  const int inPerGroup = in / groups;
  Matrix m(outPerGroup, static_cast<Eigen::Index>(groups) * kernel * inPerGroup);
  for (int o = 0; o < out; ++o) {
    const int g = o / outPerGroup;
    for (int i = 0; i < inPerGroup; ++i)
      for (int k = 0; k < kernel; ++k) m(o % outPerGroup, (static_cast<Eigen::Index>(g) * kernel + k) * inPerGroup + i) = next();
  }
  return m;
}

// Example: history 3 and maxBlock 64 give 67 columns. Writing starts at column 3, so the first
// block sees zeros as its past.
void HistoryBuffer::prepare(int channels, int history, int maxBlock) {
  history_ = history;
  data_.setZero(channels, history + std::max(maxBlock, history));
  position_ = history;
}

// Precondition: n is at most the prepared maxBlock, so the block fits once position_ is back at
// history_.
void HistoryBuffer::makeRoom(int n) noexcept {
  if (position_ + n <= data_.cols()) return;
  // Columns are contiguous: the last `history_` frames move to the front.
  const Eigen::Index rows = data_.rows();
  std::memmove(data_.data(), data_.data() + (position_ - history_) * rows,
               static_cast<std::size_t>(history_ * rows) * sizeof(float));
  position_ = history_;
}

void PlanarHistory::prepare(int channels, int history, int maxBlock) {
  history_ = history;
  data_.setZero(planarPlane(history + std::max(maxBlock, history)), channels);
  position_ = history;
}

void preparePlanar(Matrix& block, int frames, int channels) { block.setZero(planarPlane(frames), channels); }

// Frames run down each column, one column per channel, so each channel's last history_ frames are
// moved on their own.
void PlanarHistory::makeRoom(int n) noexcept {
  if (position_ + n <= data_.rows()) return;
  for (Eigen::Index c = 0; c < data_.cols(); ++c) {
    float* channel = data_.col(c).data();
    std::memmove(channel, channel + position_ - history_, static_cast<std::size_t>(history_) * sizeof(float));
  }
  position_ = history_;
}

Kernels kernelsFor(zr::cpu::KernelPath path) {
  return {
      .waveNetLayer = ZR_PICK_KERNEL(path, namWaveNetLayer),
      .matMul = ZR_PICK_KERNEL(path, namMatMul),
      .activate = ZR_PICK_KERNEL(path, namActivate),
      .planarProduct = ZR_PICK_KERNEL(path, namPlanarProduct),
      .planarLayer = ZR_PICK_KERNEL(path, namPlanarLayer),
      .convNetStep = ZR_PICK_KERNEL(path, namConvNetStep),
      .linear = ZR_PICK_KERNEL(path, namLinear),
  };
}

// Any alternative other than Linear, ConvNet or Lstm builds a WaveNetDsp.
std::unique_ptr<Dsp> makeDsp(const ModelLayout& layout, const RenderOptions& options) {
  std::unique_ptr<Dsp> dsp = std::visit(
      [&](const auto& architecture) -> std::unique_ptr<Dsp> {
        using T = std::decay_t<decltype(architecture)>;
        if constexpr (std::is_same_v<T, LinearLayout>)
          return std::make_unique<LinearDsp>(architecture, layout.weights, options);
        else if constexpr (std::is_same_v<T, ConvNetLayout>)
          return std::make_unique<ConvNetDsp>(architecture, layout.weights, options);
        else if constexpr (std::is_same_v<T, LstmLayout>)
          return std::make_unique<LstmDsp>(architecture, layout.weights, options);
        else
          return std::make_unique<WaveNetDsp>(architecture, layout.weights, options);
      },
      layout.architecture);
  return dsp;
}

}  // namespace nam
