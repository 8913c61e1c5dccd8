/*
 * Sets up the partitioned convolver and the 128-point transform under it. The transform's
 * bit-reversal and twiddle tables are built from the shared sine table. The impulse response is
 * cut into 64-tap partitions whose zero-padded spectra are stored once, at init.
 * convolverProcessMono and PXQFFT_Float_Process forward to the kernel picked for the machine. That
 * kernel reads those spectra and the history that convolverClearHistory resets. valid is set only
 * after both transforms exist and is cleared by convolverFree.
 */
#include "audio/PartitionedConvolver.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <new>

namespace zr {

const std::int16_t g_nSinTable[514] = {
    0, 402, 804, 1206, 1608, 2009, 2410, 2811, 3212, 3612, 4011, 4410,
    4808, 5205, 5602, 5998, 6393, 6786, 7179, 7571, 7962, 8351, 8739, 9126,
    9512, 9896, 10278, 10659, 11039, 11417, 11793, 12167, 12539, 12910, 13279, 13645,
    14010, 14372, 14732, 15090, 15446, 15800, 16151, 16499, 16846, 17189, 17530, 17869,
    18204, 18537, 18868, 19195, 19519, 19841, 20159, 20475, 20787, 21096, 21403, 21705,
    22005, 22301, 22594, 22884, 23170, 23452, 23731, 24007, 24279, 24547, 24811, 25072,
    25329, 25582, 25832, 26077, 26319, 26556, 26790, 27019, 27245, 27466, 27683, 27896,
    28105, 28310, 28510, 28706, 28898, 29085, 29268, 29447, 29621, 29791, 29956, 30117,
    30273, 30424, 30571, 30714, 30852, 30985, 31113, 31237, 31356, 31470, 31580, 31685,
    31785, 31880, 31971, 32057, 32137, 32213, 32285, 32351, 32412, 32469, 32521, 32567,
    32609, 32646, 32678, 32705, 32728, 32745, 32757, 32765, 32767, 32765, 32757, 32745,
    32728, 32705, 32678, 32646, 32609, 32567, 32521, 32469, 32412, 32351, 32285, 32213,
    32137, 32057, 31971, 31880, 31785, 31685, 31580, 31470, 31356, 31237, 31113, 30985,
    30852, 30714, 30571, 30424, 30273, 30117, 29956, 29791, 29621, 29447, 29268, 29085,
    28898, 28706, 28510, 28310, 28105, 27896, 27683, 27466, 27245, 27019, 26790, 26556,
    26319, 26077, 25832, 25582, 25329, 25072, 24811, 24547, 24279, 24007, 23731, 23452,
    23170, 22884, 22594, 22301, 22005, 21705, 21403, 21096, 20787, 20475, 20159, 19841,
    19519, 19195, 18868, 18537, 18204, 17869, 17530, 17189, 16846, 16499, 16151, 15800,
    15446, 15090, 14732, 14372, 14010, 13645, 13279, 12910, 12539, 12167, 11793, 11417,
    11039, 10659, 10278, 9896, 9512, 9126, 8739, 8351, 7962, 7571, 7179, 6786,
    6393, 5998, 5602, 5205, 4808, 4410, 4011, 3612, 3212, 2811, 2410, 2009,
    1608, 1206, 804, 402, 0, -402, -804, -1206, -1608, -2009, -2410, -2811,
    -3212, -3612, -4011, -4410, -4808, -5205, -5602, -5998, -6393, -6786, -7179, -7571,
    -7962, -8351, -8739, -9126, -9512, -9896, -10278, -10659, -11039, -11417, -11793, -12167,
    -12539, -12910, -13279, -13645, -14010, -14372, -14732, -15090, -15446, -15800, -16151, -16499,
    -16846, -17189, -17530, -17869, -18204, -18537, -18868, -19195, -19519, -19841, -20159, -20475,
    -20787, -21096, -21403, -21705, -22005, -22301, -22594, -22884, -23170, -23452, -23731, -24007,
    -24279, -24547, -24811, -25072, -25329, -25582, -25832, -26077, -26319, -26556, -26790, -27019,
    -27245, -27466, -27683, -27896, -28105, -28310, -28510, -28706, -28898, -29085, -29268, -29447,
    -29621, -29791, -29956, -30117, -30273, -30424, -30571, -30714, -30852, -30985, -31113, -31237,
    -31356, -31470, -31580, -31685, -31785, -31880, -31971, -32057, -32137, -32213, -32285, -32351,
    -32412, -32469, -32521, -32567, -32609, -32646, -32678, -32705, -32728, -32745, -32757, -32765,
    -32767, -32765, -32757, -32745, -32728, -32705, -32678, -32646, -32609, -32567, -32521, -32469,
    -32412, -32351, -32285, -32213, -32137, -32057, -31971, -31880, -31785, -31685, -31580, -31470,
    -31356, -31237, -31113, -30985, -30852, -30714, -30571, -30424, -30273, -30117, -29956, -29791,
    -29621, -29447, -29268, -29085, -28898, -28706, -28510, -28310, -28105, -27896, -27683, -27466,
    -27245, -27019, -26790, -26556, -26319, -26077, -25832, -25582, -25329, -25072, -24811, -24547,
    -24279, -24007, -23731, -23452, -23170, -22884, -22594, -22301, -22005, -21705, -21403, -21096,
    -20787, -20475, -20159, -19841, -19519, -19195, -18868, -18537, -18204, -17869, -17530, -17189,
    -16846, -16499, -16151, -15800, -15446, -15090, -14732, -14372, -14010, -13645, -13279, -12910,
    -12539, -12167, -11793, -11417, -11039, -10659, -10278, -9896, -9512, -9126, -8739, -8351,
    -7962, -7571, -7179, -6786, -6393, -5998, -5602, -5205, -4808, -4410, -4011, -3612,
    -3212, -2811, -2410, -2009, -1608, -1206, -804, -402, 0, 402,
};

namespace {

// 2^7 = 128 = kConvolverFftLength; the bit reversal below reverses exactly this many bits.
constexpr int kFftOrder = 7;

template <typename T>
T* allocateTable() {
  // std::nothrow makes a failed allocation return nullptr instead of throwing, which is what the
  // callers test for.
  return new (std::nothrow) T[kConvolverFftLength];
}

// The two tables are asked for twice before the transform gives up.
template <typename T>
T* allocateTableWithRetry() {
  T* table = allocateTable<T>();
  // A second attempt after a null result, and no more.
  return table != nullptr ? table : allocateTable<T>();
}

}  // namespace

bool arm_rfft_init_f32(arm_rfft_instance_f32* instance, int inverse) {
  arm_rfft_instance_f32& fft = *instance;
  fft.twiddles = allocateTableWithRetry<float>();
  fft.bitReverse = allocateTableWithRetry<std::int32_t>();
  fft.workRe = allocateTable<float>();
  fft.workIm = allocateTable<float>();
  // All four pointers are set before this test, and delete[] on nullptr does nothing, so freeing
  // here releases exactly what was obtained.
  if (fft.twiddles == nullptr || fft.bitReverse == nullptr || fft.workRe == nullptr || fft.workIm == nullptr) {
    arm_rfft_free_f32(instance);
    return false;
  }
  fft.fftLength = kConvolverFftLength;
  fft.fftOrder = kFftOrder;
  fft.floatMode = 1;
  fft.length = kConvolverFftLength;
  fft.inverse = inverse;
  for (int i = 0; i < kConvolverFftLength; ++i) {
    int reversed = 0;
    // Bit b of the index moves to bit 6 - b: 1 (0000001) becomes 64, 6 (0000110) becomes 48.
    for (int bit = 0; bit < kFftOrder; ++bit) reversed |= ((i >> bit) & 1) << (kFftOrder - 1 - bit);
    fft.bitReverse[i] = reversed;
    // Taking every fourth entry turns the 512-step period into a 128-step one; dividing by 32768
    // maps the Q15 value to about -1 to 1.
    fft.twiddles[i] = static_cast<float>(g_nSinTable[4 * i]) / 32768.0f;
  }
  return true;
}

// After the deletes the struct returns to its defaults, so every pointer is null and a second call
// deletes nothing.
void arm_rfft_free_f32(arm_rfft_instance_f32* instance) {
  delete[] instance->twiddles;
  delete[] instance->bitReverse;
  delete[] instance->workRe;
  delete[] instance->workIm;
  *instance = arm_rfft_instance_f32{};
}

void arm_rfft_f32(arm_rfft_instance_f32* instance, const float* in, float* out) {
  arm_rfft_instance_f32& fft = *instance;
  // The direction is the one fixed at init, not chosen per call: forward reads 128 reals and
  // writes 256 floats, and inverse reads 256 and writes 128.
  if (fft.inverse == 0) {
    std::copy(in, in + kConvolverFftLength, fft.workRe);
    std::fill(fft.workIm, fft.workIm + kConvolverFftLength, 0.0f);
    PXQFFT_Float_Process(fft.workRe, fft.workIm, 0, instance);
    for (int k = 0; k < kConvolverFftLength; ++k) {
      out[2 * k] = fft.workRe[k];
      out[2 * k + 1] = fft.workIm[k];
    }
    return;
  }
  for (int k = 0; k < kConvolverFftLength; ++k) {
    fft.workRe[k] = in[2 * k];
    fft.workIm[k] = in[2 * k + 1];
  }
  PXQFFT_Float_Process(fft.workRe, fft.workIm, 1, instance);
  // Only the real parts are returned; the imaginary parts left in workIm are dropped.
  std::copy(fft.workRe, fft.workRe + kConvolverFftLength, out);
}

void PXQFFT_Float_Process(float* re, float* im, int inverse, const arm_rfft_instance_f32* instance) {
  // Calls the kernel build that ZR_PICK_KERNEL selects for cpu::machinePath(), with the same
  // arguments.
  ZR_PICK_KERNEL(cpu::machinePath(), PXQFFT_Float_Process)(re, im, inverse, instance);
}

bool convolverInit(vmo_ir_instance_f32* instance, const float* ir, int length) {
  assert(length <= kConvolverMaxIrLength && "an impulse response longer than 2048 taps is cut to 2048");
  // No IR or a negative length becomes 0, which still yields one partition of zeros below.
  if (ir == nullptr || length < 0) length = 0;
  length = std::min(length, kConvolverMaxIrLength);

  vmo_ir_instance_f32& c = *instance;
  std::memset(c.irRe, 0, sizeof c.irRe);
  std::memset(c.irIm, 0, sizeof c.irIm);
  convolverClearHistory(instance);

  // Releasing the earlier transforms first lets convolverInit run again on a loaded instance, and
  // leaves valid at 0 until new ones exist.
  convolverFree(instance);
  // Ceiling division with a floor of one: 100 taps give (100 + 63) / 64 = 2 partitions, 2048 give
  // 32, and 0 give 1.
  c.partitionCount = std::max(1, (length + kConvolverBlockLength - 1) / kConvolverBlockLength);
  // When the forward transform fails the inverse is never set up; freeing both covers either case,
  // and valid stays 0, so processing outputs silence.
  if (!arm_rfft_init_f32(&c.forwardFft, 0) || !arm_rfft_init_f32(&c.inverseFft, 1)) {
    arm_rfft_free_f32(&c.forwardFft);
    arm_rfft_free_f32(&c.inverseFft);
    return false;
  }
  c.valid = 1;

  for (int i = 0; i < c.partitionCount; ++i) {
    // A partition's 64 taps sit in the first half of 128 zeros, so a 64-sample block convolved
    // with them spans 127 samples and the circular product does not wrap.
    float slot[kConvolverFftLength] = {};
    const int first = i * kConvolverBlockLength;
    // For 100 taps, partition 0 takes 64 and partition 1 takes clamp(36, 0, 64) = 36; the rest of
    // its slot stays zero.
    const int taps = std::clamp(length - first, 0, kConvolverBlockLength);
    std::copy(ir + first, ir + first + taps, slot);
    float spectrum[2 * kConvolverFftLength];
    arm_rfft_f32(&c.forwardFft, slot, spectrum);
    for (int k = 0; k < kConvolverFftLength; ++k) {
      c.irRe[i][k] = spectrum[2 * k];
      c.irIm[i][k] = spectrum[2 * k + 1];
    }
  }
  return true;
}

void convolverProcessMono(vmo_ir_instance_f32* instance, float* block) {
  ZR_PICK_KERNEL(cpu::machinePath(), convolverProcessMono)(instance, block);
}

// Only the history is reset; the IR spectra and both transforms stay, so a new signal can start
// without a fresh convolverInit.
void convolverClearHistory(vmo_ir_instance_f32* instance) {
  vmo_ir_instance_f32& c = *instance;
  c.position = 0;
  std::memset(c.inputRe, 0, sizeof c.inputRe);
  std::memset(c.inputIm, 0, sizeof c.inputIm);
  std::fill(std::begin(c.accRe), std::end(c.accRe), 0.0f);
  std::fill(std::begin(c.accIm), std::end(c.accIm), 0.0f);
  std::fill(std::begin(c.overlap), std::end(c.overlap), 0.0f);
}

void convolverFree(vmo_ir_instance_f32* instance) {
  // The valid test makes a repeated call do nothing; clearing valid also makes
  // convolverProcessMono output silence afterwards.
  if (instance->valid == 0) return;
  arm_rfft_free_f32(&instance->forwardFft);
  arm_rfft_free_f32(&instance->inverseFft);
  instance->valid = 0;
}

}  // namespace zr
