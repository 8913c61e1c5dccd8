#include "audio/PartitionedConvolver.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

constexpr int kN = kConvolverFftLength;
constexpr int kBins = kN / 2 + 1;  // bins 0 to 64; the rest mirror them

template <typename T>
inline void swapValues(T& a, T& b) {
  const T t = a;
  a = b;
  b = t;
}

// One stage's twiddles for each of its butterfly offsets j: entries
// half + j of `cosines` and `sines`. Offset 0 is exactly 1; the others come
// from the Q15 table w (w[i] ~ sin(2 pi i / 128), cos t = w[(160 - t) mod 128]).
struct StageTwiddles {
  float cosines[kN];
  float sines[kN];
};

inline void fillStageTwiddles(const float* __restrict w, int inverse, StageTwiddles& t) {
  for (int half = 1; half < kN; half *= 2) {
    t.cosines[half] = 1.0f;
    t.sines[half] = 0.0f;
    for (int j = 1; j < half; ++j) {
      const int index = j * kN / (2 * half);
      t.cosines[half + j] = w[(kN + kN / 4 - index) % kN];
      t.sines[half + j] = inverse ? w[index] : -w[index];
    }
  }
}

// The butterflies of one block of a stage: b *= twiddle; (a, b) = (a + b, a - b).
template <int Half>
inline void butterflies(float* __restrict aRe, float* __restrict aIm, float* __restrict bRe, float* __restrict bIm,
                        const float* __restrict cosines, const float* __restrict sines) {
  for (int j = 0; j < Half; ++j) {
    const float xr = bRe[j], xi = bIm[j];
    const float vr = xr * cosines[j] - xi * sines[j];
    const float vi = xr * sines[j] + xi * cosines[j];
    bRe[j] = aRe[j] - vr;
    bIm[j] = aIm[j] - vi;
    aRe[j] = aRe[j] + vr;
    aIm[j] = aIm[j] + vi;
  }
}

template <int Half>
inline void stage(float* re, float* im, const StageTwiddles& t) {
  for (int m = 0; m < kN; m += 2 * Half)
    butterflies<Half>(re + m, im + m, re + m + Half, im + m + Half, t.cosines + Half, t.sines + Half);
}

// Radix-2 decimation in time, in place: bit-reversed order, then seven
// stages of butterflies with half-spans 1 to 64.
inline void transform(float* __restrict re, float* __restrict im, int inverse, const arm_rfft_instance_f32& fft) {
  const std::int32_t* __restrict bitReverse = fft.bitReverse;
  for (int i = 0; i < kN; ++i) {
    const int j = bitReverse[i];
    if (i < j) {
      swapValues(re[i], re[j]);
      swapValues(im[i], im[j]);
    }
  }
  StageTwiddles twiddles;
  fillStageTwiddles(fft.twiddles, inverse, twiddles);
  stage<1>(re, im, twiddles);
  stage<2>(re, im, twiddles);
  stage<4>(re, im, twiddles);
  stage<8>(re, im, twiddles);
  stage<16>(re, im, twiddles);
  stage<32>(re, im, twiddles);
  stage<64>(re, im, twiddles);
  if (inverse) {
    for (int i = 0; i < kN; ++i) {
      re[i] /= static_cast<float>(kN);
      im[i] /= static_cast<float>(kN);
    }
  }
}

// acc += x * h over bins 0 to 64 (complex). Bins 0 to 63 form one loop the
// compiler vectorises; bin 64 follows on its own.
inline void multiplyAccumulate(float* __restrict accRe, float* __restrict accIm, const float* __restrict xr,
                               const float* __restrict xi, const float* __restrict hr, const float* __restrict hi) {
  for (int k = 0; k < kBins - 1; ++k) {
    accRe[k] += xr[k] * hr[k] - xi[k] * hi[k];
    accIm[k] += xi[k] * hr[k] + xr[k] * hi[k];
  }
  constexpr int last = kBins - 1;
  accRe[last] += xr[last] * hr[last] - xi[last] * hi[last];
  accIm[last] += xi[last] * hr[last] + xr[last] * hi[last];
}

}  // namespace

void PXQFFT_Float_Process(float* re, float* im, int inverse, const arm_rfft_instance_f32* instance) {
  transform(re, im, inverse, *instance);
}

void convolverProcessMono(vmo_ir_instance_f32* instance, float* block) {
  vmo_ir_instance_f32& c = *instance;
  if (c.valid == 0) {
    for (int n = 0; n < kConvolverBlockLength; ++n) block[n] = 0.0f;
    return;
  }
  const int partitions = c.partitionCount;
  const int position = c.position;

  float* inRe = c.inputRe[position];
  float* inIm = c.inputIm[position];
  for (int k = 0; k < kN; ++k) {
    inRe[k] = k < kConvolverBlockLength ? block[k] : 0.0f;
    inIm[k] = 0.0f;
  }
  transform(inRe, inIm, 0, c.forwardFft);

  float* accRe = c.accRe;
  float* accIm = c.accIm;
  for (int k = 0; k < kN; ++k) {
    accRe[k] = 0.0f;
    accIm[k] = 0.0f;
  }
  for (int i = 0; i < partitions; ++i) {
    int slot = (position - i) % partitions;
    if (slot < 0) slot += partitions;
    multiplyAccumulate(accRe, accIm, c.inputRe[slot], c.inputIm[slot], c.irRe[i], c.irIm[i]);
  }
  for (int k = kBins; k < kN; ++k) {
    accRe[k] = accRe[kN - k];
    accIm[k] = -accIm[kN - k];
  }

  transform(accRe, accIm, 1, c.inverseFft);
  for (int n = 0; n < kConvolverBlockLength; ++n) {
    block[n] = accRe[n] + c.overlap[n];
    c.overlap[n] = accRe[n + kConvolverBlockLength];
  }
  c.position = (position + 1) % partitions;
}

}  // namespace zr::ZR_KERNEL_NAMESPACE
