/*
 * Tests a partitioned FFT convolver and the 128-point FFT beneath it against direct computation,
 * on every kernel path the build instantiates. A convolver is set up with convolverInit, fed one
 * kBlock-sized mono block at a time through the path's convolverProcessMono, and released with
 * convolverFree, which the Convolver holder also calls on destruction. Outputs are compared with a
 * double-precision direct convolution to within a thousandth of the expected peak. Further cases
 * cover partition counts, a padded last block, freeing twice, re-initialisation, empty responses,
 * never-initialised instances, over-long responses and bit-identical paths.
 */
#include "audio/PartitionedConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "KernelPaths.h"
#include "TestSignals.h"

namespace zr {
namespace {

using cpu::KernelPath;
using test::noise;
// kN is the FFT length, 128, since a constant of ones sums to 128 in bin zero; kBlock is how many
// samples each process call takes and overwrites.
constexpr int kN = kConvolverFftLength;
constexpr int kBlock = kConvolverBlockLength;

// A decaying noise burst, like a cabinet's response.
std::vector<float> impulseResponse(int length, unsigned seed) {
  std::vector<float> ir = noise(static_cast<std::size_t>(length), seed);
  // Decays to e^-3, about 5 % of the start, at the last tap, so most energy sits early.
  for (int i = 0; i < length; ++i) ir[i] *= std::exp(-3.0f * static_cast<float>(i) / static_cast<float>(length));
  return ir;
}

// The output is cut to the input's length, like the streamed convolver output, and the condition k
// <= n treats samples before the start as silence.
std::vector<double> directConvolution(const std::vector<float>& x, const std::vector<float>& h) {
  std::vector<double> y(x.size(), 0.0);
  for (std::size_t n = 0; n < x.size(); ++n)
    for (std::size_t k = 0; k < h.size() && k <= n; ++k) y[n] += static_cast<double>(h[k]) * x[n - k];
  return y;
}

// The instance is large (66 KB); tests keep it on the heap.
struct Convolver {
  std::unique_ptr<vmo_ir_instance_f32> instance = std::make_unique<vmo_ir_instance_f32>();
  // Frees whatever convolverInit set up when a case ends; tests that free explicitly rely on a
  // second free doing nothing.
  ~Convolver() { convolverFree(instance.get()); }
  vmo_ir_instance_f32* get() const { return instance.get(); }
};

// Runs `signal` through the convolver block by block; a partial last block
// is padded with zeros and only its own samples are kept.
std::vector<float> convolve(KernelPath path, vmo_ir_instance_f32* instance, const std::vector<float>& signal) {
  // The same driver exercises whichever implementation the path selects.
  const auto process = ZR_PICK_KERNEL(path, convolverProcessMono);
  std::vector<float> out(signal.size());
  for (std::size_t start = 0; start < signal.size(); start += kBlock) {
    // Zeroed on every pass, so a short final block carries zeros past the input; for example
    // 5*kBlock+17 samples end with a block holding 17 real samples.
    float block[kBlock] = {};
    const std::size_t n = std::min<std::size_t>(kBlock, signal.size() - start);
    std::copy_n(signal.begin() + static_cast<long>(start), n, block);
    // Processing is in place: afterwards the block holds output, and only its first n samples are
    // kept.
    process(instance, block);
    std::copy_n(block, n, out.begin() + static_cast<long>(start));
  }
  return out;
}

double largestError(const std::vector<float>& actual, const std::vector<double>& expected) {
  double worst = 0.0;
  // The float minus double subtraction is done in double; actual and expected must have the same
  // length.
  for (std::size_t i = 0; i < actual.size(); ++i) worst = std::max(worst, std::abs(actual[i] - expected[i]));
  return worst;
}

double peak(const std::vector<double>& v) {
  double p = 0.0;
  for (double x : v) p = std::max(p, std::abs(x));
  return p;
}

// Entry i must be within half a unit of 32767·sin(2πi/512), and the two extra entries repeat the
// first two.
TEST(SinTable, HoldsOnePeriodInQ15AndRepeatsItsFirstTwoEntries) {
  for (int i = 0; i < 512; ++i)
    EXPECT_LE(std::abs(g_nSinTable[i] - 32767.0 * std::sin(2.0 * std::numbers::pi * i / 512.0)), 0.5) << i;
  EXPECT_EQ(g_nSinTable[512], g_nSinTable[0]);
  EXPECT_EQ(g_nSinTable[513], g_nSinTable[1]);
}

class Fft128 : public test::KernelPathTest {
 protected:
  void SetUp() override {
    test::KernelPathTest::SetUp();
    // Flag 0 sets up the forward transform and 1 the inverse; TearDown frees both.
    ASSERT_TRUE(arm_rfft_init_f32(&forward, 0));
    ASSERT_TRUE(arm_rfft_init_f32(&inverse, 1));
  }
  void TearDown() override {
    arm_rfft_free_f32(&forward);
    arm_rfft_free_f32(&inverse);
  }
  void transform(std::vector<float>& re, std::vector<float>& im, int inverseFlag) {
    // Transforms re and im in place, choosing the instance by the flag.
    ZR_PICK_KERNEL(path(), PXQFFT_Float_Process)(re.data(), im.data(), inverseFlag, inverseFlag ? &inverse : &forward);
  }
  arm_rfft_instance_f32 forward;
  arm_rfft_instance_f32 inverse;
};
ZR_INSTANTIATE_FOR_KERNEL_PATHS(Fft128);

TEST_P(Fft128, ImpulseGivesExactlyOneInEveryBin) {
  std::vector<float> re(kN, 0.0f), im(kN, 0.0f);
  // A unit impulse at sample 0 has a flat spectrum, so every bin must be exactly 1 + 0i.
  re[0] = 1.0f;
  transform(re, im, 0);
  for (int k = 0; k < kN; ++k) {
    EXPECT_EQ(re[k], 1.0f) << k;
    EXPECT_EQ(im[k], 0.0f) << k;
  }
}

TEST_P(Fft128, ConstantGivesItsSumInBinZeroAndExactZerosElsewhere) {
  std::vector<float> re(kN, 1.0f), im(kN, 0.0f);
  transform(re, im, 0);
  // 128 ones sum to 128 in bin zero, and every other bin must be exactly zero with no rounding
  // residue.
  EXPECT_EQ(re[0], 128.0f);
  EXPECT_EQ(im[0], 0.0f);
  for (int k = 1; k < kN; ++k) {
    EXPECT_EQ(re[k], 0.0f) << k;
    EXPECT_EQ(im[k], 0.0f) << k;
  }
}

TEST_P(Fft128, CosineLandsInItsTwoBinsWithQ15Leakage) {
  std::vector<float> re(kN), im(kN, 0.0f);
  for (int i = 0; i < kN; ++i) re[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 4.0 * i / kN));
  transform(re, im, 0);
  // A unit cosine at bin 4 puts N/2 = 64 into bins 4 and 128 - 4 = 124; the expected value sits
  // slightly under 64 because of the Q15 twiddles.
  EXPECT_NEAR(std::hypot(re[4], im[4]), 63.9963, 1e-3);
  EXPECT_NEAR(std::hypot(re[124], im[124]), 63.9963, 1e-3);
  for (int k = 0; k < kN; ++k) {
    if (k == 4 || k == 124) continue;
    EXPECT_LE(std::hypot(re[k], im[k]), 1.5e-3) << k;
  }
}

TEST_P(Fft128, ForwardThenInverseReturnsTheSignal) {
  const std::vector<float> signal = noise(kN, 3);
  std::vector<float> re = signal, im(kN, 0.0f);
  transform(re, im, 0);
  // The round trip returns the signal with no 1/N division by the caller, so the inverse carries
  // the scaling.
  transform(re, im, 1);
  for (int i = 0; i < kN; ++i) {
    EXPECT_NEAR(re[i], signal[i], 1e-3) << i;
    EXPECT_NEAR(im[i], 0.0f, 1e-3) << i;
  }
}

TEST_P(Fft128, RealTransformInterleavesBinsAndItsInverseKeepsRealParts) {
  const std::vector<float> signal = noise(kN, 4);
  std::vector<float> re = signal, im(kN, 0.0f);
  transform(re, im, 0);
  std::vector<float> spectrum(2 * kN);
  // arm_rfft_f32 must store bin k as spectrum[2k] for the real part and spectrum[2k+1] for the
  // imaginary part, identical to the complex transform for all 128 bins.
  arm_rfft_f32(&forward, signal.data(), spectrum.data());
  for (int k = 0; k < kN; ++k) {
    EXPECT_EQ(spectrum[2 * k], re[k]) << k;
    EXPECT_EQ(spectrum[2 * k + 1], im[k]) << k;
  }
  std::vector<float> back(kN);
  arm_rfft_f32(&inverse, spectrum.data(), back.data());
  // Passing the interleaved spectrum through the inverse instance gives back the real signal.
  for (int i = 0; i < kN; ++i) EXPECT_NEAR(back[i], signal[i], 1e-3) << i;
}

using PartitionedConvolver = test::KernelPathTest;
ZR_INSTANTIATE_FOR_KERNEL_PATHS(PartitionedConvolver);

// A response length and the partition count expected for it.
struct IrCase {
  int length;
  int partitions;
};

TEST_P(PartitionedConvolver, MatchesDirectConvolutionForEveryPartitionCount) {
  // Partitions are 64 taps each, rounded up: 65 taps need 2, 2000 taps need 32 (2000/64 = 31.25),
  // 2048 taps fill 32 exactly, and a single tap still takes 1.
  const IrCase cases[] = {{1, 1}, {64, 1}, {65, 2}, {128, 2}, {2000, 32}, {2048, 32}};
  const std::vector<float> signal = noise(40 * kBlock, 5);
  for (const IrCase& c : cases) {
    const std::vector<float> ir = impulseResponse(c.length, static_cast<unsigned>(c.length));
    Convolver convolver;
    ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), c.length));
    EXPECT_EQ(convolver.get()->partitionCount, c.partitions) << c.length;
    const std::vector<double> expected = directConvolution(signal, ir);
    EXPECT_LE(largestError(convolve(path(), convolver.get(), signal), expected), 1e-3 * peak(expected)) << c.length;
  }
}

TEST_P(PartitionedConvolver, ImpulseReproducesALongResponseFromTheFirstSample) {
  const std::vector<float> ir = impulseResponse(kConvolverMaxIrLength, 9);
  Convolver convolver;
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), kConvolverMaxIrLength));
  // One block past the response checks that nothing rings on after the last tap.
  std::vector<float> impulse(kConvolverMaxIrLength + kBlock, 0.0f);
  impulse[0] = 1.0f;
  const std::vector<float> out = convolve(path(), convolver.get(), impulse);
  // The Q15 twiddles scale each pass by a few 1e-5; a shift by one sample
  // would miss by the response's own size.
  const double tolerance = 1e-3 * peak(std::vector<double>(ir.begin(), ir.end()));
  for (int i = 0; i < kConvolverMaxIrLength; ++i) EXPECT_NEAR(out[i], ir[i], tolerance) << i;
  for (int i = kConvolverMaxIrLength; i < static_cast<int>(out.size()); ++i) EXPECT_NEAR(out[i], 0.0f, tolerance) << i;
}

TEST_P(PartitionedConvolver, PaddedPartialLastBlockMatchesDirectConvolution) {
  const std::vector<float> ir = impulseResponse(300, 12);
  const std::vector<float> signal = noise(5 * kBlock + 17, 13);
  Convolver convolver;
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), static_cast<int>(ir.size())));
  const std::vector<double> expected = directConvolution(signal, ir);
  // The 17 trailing samples go through the zero-padded final block.
  EXPECT_LE(largestError(convolve(path(), convolver.get(), signal), expected), 1e-3 * peak(expected));
}

TEST_P(PartitionedConvolver, FreeTwiceIsHarmlessAndInitAfterFreeWorksAgain) {
  const std::vector<float> ir = impulseResponse(100, 14);
  const std::vector<float> signal = noise(8 * kBlock, 15);
  Convolver convolver;
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), 100));
  const std::vector<float> first = convolve(path(), convolver.get(), signal);
  convolverFree(convolver.get());
  // The second free must change nothing and leave valid at 0.
  convolverFree(convolver.get());
  EXPECT_EQ(convolver.get()->valid, 0);
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), 100));
  // Output after re-init must equal the first run exactly, so no history survives the free.
  EXPECT_EQ(convolve(path(), convolver.get(), signal), first);
}

TEST_P(PartitionedConvolver, ReinitialisingALiveInstanceClearsItsHistory) {
  const std::vector<float> ir = impulseResponse(200, 16);
  const std::vector<float> signal = noise(8 * kBlock, 17);
  Convolver convolver;
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), 200));
  const std::vector<float> first = convolve(path(), convolver.get(), signal);
  // Init is called again on a live instance with no free in between.
  ASSERT_TRUE(convolverInit(convolver.get(), ir.data(), 200));
  EXPECT_EQ(convolve(path(), convolver.get(), signal), first);
}

TEST_P(PartitionedConvolver, EmptyResponseOrNoneGivesOneSilentPartition) {
  const std::vector<float> signal = noise(4 * kBlock, 18);
  // A null pointer with length 0 or below is accepted and becomes one silent partition.
  for (int length : {0, -5}) {
    Convolver convolver;
    ASSERT_TRUE(convolverInit(convolver.get(), nullptr, length));
    EXPECT_EQ(convolver.get()->partitionCount, 1);
    EXPECT_EQ(convolve(path(), convolver.get(), signal), std::vector<float>(signal.size(), 0.0f)) << length;
  }
}

TEST_P(PartitionedConvolver, InstanceNeverInitialisedOutputsSilence) {
  Convolver convolver;
  // make_unique value-initialises the instance, so this all-zero, never-initialised state must
  // produce silence.
  EXPECT_EQ(convolve(path(), convolver.get(), noise(kBlock, 19)), std::vector<float>(kBlock, 0.0f));
}

TEST(PartitionedConvolverLimits, ResponseLongerThan2048TapsKeepsTheFirst2048) {
  // The threadsafe style re-runs the test binary for the death check instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<float> ir = impulseResponse(kConvolverMaxIrLength + 100, 20);
  Convolver convolver;
  // Debug builds abort with a message mentioning 2048 taps; release builds keep going, and the
  // block below compares them with a reference built from the first 2048 taps.
  EXPECT_DEBUG_DEATH(convolverInit(convolver.get(), ir.data(), static_cast<int>(ir.size())), "2048 taps");
#ifdef NDEBUG
  Convolver reference;
  ASSERT_TRUE(convolverInit(reference.get(), ir.data(), kConvolverMaxIrLength));
  EXPECT_EQ(convolver.get()->partitionCount, kConvolverMaxPartitions);
  const std::vector<float> signal = noise(40 * kBlock, 21);
  EXPECT_EQ(convolve(cpu::machinePath(), convolver.get(), signal), convolve(cpu::machinePath(), reference.get(), signal));
#endif
}

TEST(PartitionedConvolverPaths, BothPathsGiveBitIdenticalResults) {
  // The comparison needs both paths to run on this CPU.
  if (!cpu::canRun(KernelPath::x86_64_v3)) GTEST_SKIP() << "this machine runs only the baseline path";
  const std::vector<float> ir = impulseResponse(kConvolverMaxIrLength, 22);
  const std::vector<float> signal = noise(40 * kBlock, 23);
  Convolver a;
  Convolver b;
  ASSERT_TRUE(convolverInit(a.get(), ir.data(), kConvolverMaxIrLength));
  ASSERT_TRUE(convolverInit(b.get(), ir.data(), kConvolverMaxIrLength));
  const std::vector<float> baseline = convolve(KernelPath::baseline, a.get(), signal);
  const std::vector<float> v3 = convolve(KernelPath::x86_64_v3, b.get(), signal);
  // memcmp demands identical bits, which is stricter than float equality, where -0 equals +0.
  EXPECT_EQ(std::memcmp(baseline.data(), v3.data(), baseline.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace zr
