// The clone capture's building blocks. Kernels compiled per CPU path run on
// each path the machine has (argument 0: baseline, 1: x86-64-v3).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/CpuDispatch.h"
#include "audio/HalfBandIir.h"
#include "audio/PartitionedConvolver.h"
#include "audio/FrequencyTools.h"
#include "audio/ZrKPA.h"
#include "CaptureFixtures.h"
#include "TestFolder.h"
#include "KernelPathBenchmark.h"
#include "TestSignals.h"

namespace {

using zr::cpu::KernelPath;
using zr::bench::choosePath;
using zr::test::noise;

// One forward 128-point transform.
void BM_Fft128(benchmark::State& state) {
  KernelPath path;
  if (!choosePath(state, path)) return;
  zr::arm_rfft_instance_f32 fft;
  zr::arm_rfft_init_f32(&fft, 0);
  const std::vector<float> input = noise(zr::kConvolverFftLength, 4);
  float re[zr::kConvolverFftLength];
  float im[zr::kConvolverFftLength];
  const auto transform = ZR_PICK_KERNEL(path, PXQFFT_Float_Process);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), re);
    std::fill(im, im + zr::kConvolverFftLength, 0.0f);
    transform(re, im, 0, &fft);
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
  }
  zr::arm_rfft_free_f32(&fft);
}
BENCHMARK(BM_Fft128)->Arg(0)->Arg(1);

// One 64-sample block through a convolver of range(1) taps.
void BM_ConvolverBlock(benchmark::State& state) {
  KernelPath path;
  if (!choosePath(state, path)) return;
  const int taps = static_cast<int>(state.range(1));
  auto convolver = std::make_unique<zr::vmo_ir_instance_f32>();
  const std::vector<float> ir = noise(static_cast<std::size_t>(taps), 1);
  zr::convolverInit(convolver.get(), ir.data(), taps);
  const std::vector<float> input = noise(zr::kConvolverBlockLength, 2);
  float block[zr::kConvolverBlockLength];
  const auto process = ZR_PICK_KERNEL(path, convolverProcessMono);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), block);
    process(convolver.get(), block);
    benchmark::DoNotOptimize(block);
  }
  zr::convolverFree(convolver.get());
}
BENCHMARK(BM_ConvolverBlock)->ArgsProduct({{0, 1}, {128, 2048}});

// The 4x map, per input sample.
void BM_OverSample4x(benchmark::State& state) {
  KernelPath path;
  if (!choosePath(state, path)) return;
  zr::OverSampler overSampler;
  overSampler.reset();
  std::vector<float> samples = noise(4096, 3);
  const auto overSample = ZR_PICK_KERNEL(path, overSample4x);
  for (auto _ : state) {
    overSample(overSampler, samples.data(), static_cast<int>(samples.size()));
    benchmark::DoNotOptimize(samples.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(samples.size()));
}
BENCHMARK(BM_OverSample4x)->Arg(0)->Arg(1);

// The transfer estimate of a 20 s window at 48 kHz, as the capture runs it
// (125 ms segments folded into 2048 points).
void BM_TfEstimate20sAt48k(benchmark::State& state) {
  constexpr float kRate = 48000.0f;
  constexpr int kFft = 2048;
  const std::vector<float> x = noise(20 * static_cast<std::size_t>(kRate), 5);
  const std::vector<float> y = noise(x.size(), 6);
  std::vector<float> magnitude(kFft / 2 + 1), frequency(kFft / 2 + 1);
  for (auto _ : state) {
    zr::tfestimate(x.data(), y.data(), static_cast<int>(x.size()), static_cast<int>(kRate * 0.125f + 0.5f), kFft,
                   kFft / 2 + 1, magnitude.data(), frequency.data(), kRate);
    benchmark::DoNotOptimize(magnitude.data());
  }
}
BENCHMARK(BM_TfEstimate20sAt48k)->Unit(benchmark::kMillisecond);

// The post filter's minimum-phase response: 1025 bins to 2048 taps.
void BM_MinPhaseIR1025To2048(benchmark::State& state) {
  std::vector<float> magnitude(1025);
  for (std::size_t k = 0; k < magnitude.size(); ++k)
    magnitude[k] = 1.0f + 0.5f * std::cos(static_cast<float>(k) * 0.01f);
  std::vector<float> ir(2048);
  for (auto _ : state) {
    zr::minPhaseIR(magnitude.data(), 1025, 2048, ir.data());
    benchmark::DoNotOptimize(ir.data());
  }
}
BENCHMARK(BM_MinPhaseIR1025To2048)->Unit(benchmark::kMillisecond);

// A whole clone estimate at 48 kHz (the usual model rate) on the synthetic
// amplifier's recording, on the path this machine runs. Target: 2 s on the
// x86-64-v3 path, so that a capture (rendering, resampling, estimate) stays
// under 5 s. Loading the recording again before each run is not timed.
void BM_StartClone48k(benchmark::State& state) {
  constexpr float kRate = 48000.0f;
  const zr::test::TestFolder folder;
  const zr::test::SyntheticCapture capture = zr::test::syntheticCapture(kRate, zr::test::syntheticAmp());
  const juce::File in = zr::test::writeMonoWav(folder.path(), "in.wav", capture.input, kRate);
  const juce::File out = zr::test::writeMonoWav(folder.path(), "out.wav", capture.output, kRate);
  auto engine = std::make_unique<zr::ZrKPA>();
  engine->init(kRate);
  engine->setInputSignalPath(in.getFullPathName());
  state.SetLabel(zr::cpu::pathName(zr::cpu::machinePath()));
  for (auto _ : state) {
    state.PauseTiming();
    engine->setOutputSignalPath(out.getFullPathName());
    state.ResumeTiming();
    auto block = engine->startClone();
    benchmark::DoNotOptimize(block.get());
  }
}
BENCHMARK(BM_StartClone48k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
