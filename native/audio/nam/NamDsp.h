#pragma once
// The renderer's building blocks: one model's signal path, built from its
// checked description, and the pieces the architectures share.
//
// Real-time contract: prepare() allocates and clears the state; process()
// never allocates, locks or throws. One thread at a time.

#include <Eigen/Core>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/CpuDispatch.h"
#include "audio/nam/NamKernels.h"
#include "audio/nam/NamModelLayout.h"

namespace nam {

// Column j holds frame j's channels.
using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<float, Eigen::Dynamic, 1>;
using MatrixRef = Eigen::Ref<Matrix>;
using ConstMatrixRef = Eigen::Ref<const Matrix>;
// Whole columns (frames) of a Matrix.
using Columns = Eigen::Block<Matrix, Eigen::Dynamic, Eigen::Dynamic, true>;

struct RenderOptions {
  // "Tanh" activations use the fast rational approximation ("Fasttanh"
  // always does).
  bool fastTanh = false;
  // The CPU path of the hot loops (tests and benchmarks pick each one); a
  // path this machine cannot run falls back to the baseline.
  zr::cpu::KernelPath kernelPath = zr::cpu::machinePath();
};

class Dsp {
public:
  virtual ~Dsp() = default;
  // Sizes every buffer for blocks of up to maxBlock frames and clears the
  // state to the model's initial one.
  virtual void prepare(int maxBlock) = 0;
  // n <= maxBlock of the last prepare(); `in` and `out` may be the same.
  virtual void process(const float* in, float* out, int n) noexcept = 0;
};

std::unique_ptr<Dsp> makeDsp(const ModelLayout& layout, const RenderOptions& options);

// A matrix's columns (frames) as the kernels take them.
inline FrameBlock framesOf(Matrix& m) { return {m.data(), static_cast<int>(m.rows()), static_cast<int>(m.rows())}; }
inline ConstFrameBlock framesOf(const Matrix& m) {
  return {m.data(), static_cast<int>(m.rows()), static_cast<int>(m.rows())};
}
inline ConstFrameBlock asConst(const FrameBlock& b) { return {b.data, b.rows, b.stride}; }

// Hands out a model's weights in file order.
class WeightCursor {
public:
  explicit WeightCursor(std::span<const float> weights) : weights_(weights) {}
  float next();
  Vector vector(int size);
  // rows x cols, stored row by row in the file.
  Matrix matrix(int rows, int cols);
  // A convolution from `in` to `out` channels in `groups` groups, only the
  // groups' own weights, as PlanarOperand holds them: (out / groups) x
  // (groups x kernel x in / groups), group after group, tap k of a group in
  // its columns k x (in / groups) on. With one group that is out x (kernel x
  // in). The file stores it output row by output row, each row its group's
  // inputs tap by tap.
  Matrix conv(int out, int in, int kernel, int groups);
  bool finished() const { return position_ == weights_.size(); }

private:
  std::span<const float> weights_;
  std::size_t position_ = 0;
};

// The recent past of a signal: channels x frames, the newest block at the
// write position preceded by at least `history` older frames. Frames move to
// the front only when the end is reached, about once every
// max(maxBlock, history) frames.
class HistoryBuffer {
public:
  void prepare(int channels, int history, int maxBlock);
  // Makes room for the next n frames; call before writing them.
  void makeRoom(int n) noexcept;
  // The next n frames, to be written.
  Columns next(int n) noexcept { return data_.middleCols(position_, n); }
  // n frames starting `delay` frames before the next block (delay <= history).
  Columns delayed(int delay, int n) noexcept { return data_.middleCols(position_ - delay, n); }
  void advance(int n) noexcept { position_ += n; }
  // The next block as the kernels take it, its history before it.
  FrameBlock nextFrames() noexcept {
    const int rows = static_cast<int>(data_.rows());
    return {data_.data() + static_cast<std::ptrdiff_t>(position_) * rows, rows, rows};
  }

private:
  Matrix data_;
  int history_ = 0;
  int position_ = 0;
};

// A block of `frames` frames of `channels` channels, planar (frames x
// channels), each channel's plane padded as planarPlane says.
void preparePlanar(Matrix& block, int frames, int channels);

// A HistoryBuffer with channels side by side instead of frames: channel c's
// frames are one run, `plane()` values after channel c - 1's (planarPlane).
class PlanarHistory {
public:
  void prepare(int channels, int history, int maxBlock);
  void makeRoom(int n) noexcept;
  // Channel 0 of the next block; the history precedes it in every channel.
  float* next() noexcept { return data_.data() + position_; }
  std::ptrdiff_t plane() const noexcept { return data_.rows(); }
  void advance(int n) noexcept { position_ += n; }

private:
  Matrix data_;  // frames x channels
  int history_ = 0;
  int position_ = 0;
};

}  // namespace nam
