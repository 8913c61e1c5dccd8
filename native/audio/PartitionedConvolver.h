#pragma once
// Uniformly partitioned FFT convolution of a signal with an impulse response
// of up to 2048 taps, in place, 64 samples at a time and without added delay
// (overlap-add of 128-point transforms, one per 64-tap partition), and the
// 128-point FFT under it: a radix-2 transform with twiddles from a Q15 sine
// table, so that every platform computes the same result.
//
// Real-time contract: convolverInit and arm_rfft_init_f32 allocate;
// convolverProcessMono never allocates, locks or throws.
// Thread safety: reentrant; an instance is used by one thread at a time.

#include <cstdint>

#include "audio/CpuDispatch.h"

namespace zr {

inline constexpr int kConvolverBlockLength = 64;
inline constexpr int kConvolverFftLength = 128;
inline constexpr int kConvolverMaxPartitions = 32;
inline constexpr int kConvolverMaxIrLength = kConvolverMaxPartitions * kConvolverBlockLength;

// One period of a sine in 512 steps, round(32767 sin(2 pi i / 512)), and the
// first two entries once more.
extern const std::int16_t g_nSinTable[514];

// A 128-point transform's tables and work arrays (see arm_rfft_init_f32).
struct arm_rfft_instance_f32 {
  std::int32_t fftLength = 0;
  std::int32_t fftOrder = 0;
  float* twiddles = nullptr;            // w[i] = sin(2 pi i / 128) in Q15 precision
  std::int32_t* bitReverse = nullptr;   // 7-bit reversal of each index
  std::int32_t floatMode = 0;
  std::int32_t length = 0;
  std::int32_t inverse = 0;
  float* workRe = nullptr;
  float* workIm = nullptr;
};

struct vmo_ir_instance_f32 {
  std::int32_t partitionCount = 0;  // ceil(IR length / 64), 1 to 32
  std::int32_t position = 0;        // delay-line slot of the newest input block
  float irRe[kConvolverMaxPartitions][kConvolverFftLength];
  float irIm[kConvolverMaxPartitions][kConvolverFftLength];
  float inputRe[kConvolverMaxPartitions][kConvolverFftLength];
  float inputIm[kConvolverMaxPartitions][kConvolverFftLength];
  float accRe[kConvolverFftLength];
  float accIm[kConvolverFftLength];
  float overlap[kConvolverBlockLength];
  std::int32_t valid = 0;  // 1 while the two transforms hold memory
  arm_rfft_instance_f32 forwardFft;
  arm_rfft_instance_f32 inverseFft;
};

// Loads `length` taps of `ir` and clears the history. Taps beyond 2048 are
// not kept (a debug build asserts); a length of 0 or less, or no IR, gives
// one partition of zeros. Returns false when the transforms' memory could
// not be had; the instance then outputs silence.
bool convolverInit(vmo_ir_instance_f32* instance, const float* ir, int length);

// Filters 64 samples in place: output n depends on inputs n and earlier.
void convolverProcessMono(vmo_ir_instance_f32* instance, float* block);

// Clears the history (input spectra, accumulator, overlap, position) and
// keeps the impulse response: the next block starts from silence.
void convolverClearHistory(vmo_ir_instance_f32* instance);

// Releases the transforms' memory; harmless on a released instance.
void convolverFree(vmo_ir_instance_f32* instance);

// Fills a 128-point transform (forward for inverse = 0, inverse for 1).
// Returns false when its memory could not be had.
bool arm_rfft_init_f32(arm_rfft_instance_f32* instance, int inverse);

// Releases what arm_rfft_init_f32 allocated; harmless when repeated.
void arm_rfft_free_f32(arm_rfft_instance_f32* instance);

// Forward: 128 real samples in, 128 complex bins out as 256 interleaved
// floats (re, im). Inverse: 128 interleaved complex bins in, the real parts of
// the inverse transform (scaled by 1/128) out.
void arm_rfft_f32(arm_rfft_instance_f32* instance, const float* in, float* out);

// The in-place 128-point complex transform of separate real and imaginary
// arrays; inverse (scaled by 1/128) when `inverse` is 1.
void PXQFFT_Float_Process(float* re, float* im, int inverse, const arm_rfft_instance_f32* instance);

ZR_DECLARE_KERNELS(
    void PXQFFT_Float_Process(float* re, float* im, int inverse, const arm_rfft_instance_f32* instance);
    void convolverProcessMono(vmo_ir_instance_f32* instance, float* block);)

}  // namespace zr
