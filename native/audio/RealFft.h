#pragma once
// A real-input forward FFT of 2^order points on JUCE's transform, for the
// spectral estimates (one spectrum per segment, not a real-time path).
//
// Thread safety: an object is used by one thread at a time; separate objects
// may run on separate threads. Construction allocates.

#include <memory>

namespace juce::dsp {
class FFT;
}

namespace zr {

class RealFft {
 public:
  explicit RealFft(int order);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  int size() const { return size_; }

  // In place on 2 * size() floats: the first size() hold the real input;
  // afterwards data[2k] and data[2k + 1] are the real and imaginary parts of
  // bin k for k = 0 to size() / 2.
  void forward(float* data) const;

 private:
  std::unique_ptr<juce::dsp::FFT> fft_;
  int size_;
};

}  // namespace zr
