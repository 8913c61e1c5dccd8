// The model renderer's speed: 10 s of audio at 48 kHz through a model in
// blocks of 1024 frames, one thread (the standard WaveNet's target is 0.6 s
// with exact tanh on the x86-64-v3 path). Argument: the CPU path (0:
// baseline, 1: x86-64-v3).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelPathBenchmark.h"
#include "audio/nam/NamModel.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;
constexpr int kBlock = 1024;

std::vector<float> testSignal() {
  std::vector<float> signal(static_cast<std::size_t>(kRate) * kSeconds);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    signal[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (50.0 + 500.0 * t) * t));
  }
  return signal;
}

void renderTenSeconds(benchmark::State& state, const char* model, bool fastTanh) {
  zr::cpu::KernelPath path;
  if (!zr::bench::choosePath(state, path)) return;
  auto nam = nam::NamModel::load(std::string(ZR_NAM_FIXTURES) + "/" + model, {.fastTanh = fastTanh, .kernelPath = path});
  const std::vector<float> input = testSignal();
  std::vector<float> output(input.size());
  for (auto _ : state) {
    nam->reset(kRate, kBlock);
    for (std::size_t done = 0; done < input.size(); done += kBlock) {
      const int n = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - done));
      nam->process(input.data() + done, output.data() + done, n);
    }
    benchmark::DoNotOptimize(output.data());
  }
}

void BM_StandardWaveNetTenSeconds(benchmark::State& state) {
  renderTenSeconds(state, "wavenet_a1_standard.nam", false);
}
BENCHMARK(BM_StandardWaveNetTenSeconds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StandardWaveNetTenSecondsFastTanh(benchmark::State& state) {
  renderTenSeconds(state, "wavenet_a1_standard.nam", true);
}
BENCHMARK(BM_StandardWaveNetTenSecondsFastTanh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The LSTMs (targets with exact tanh: lstm.nam 22 ms, lstm_deep.nam 185 ms);
// each render includes the reset's half second of pre-warm.
BENCHMARK_CAPTURE(renderTenSeconds, Lstm, "lstm.nam", false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, LstmFastTanh, "lstm.nam", true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, LstmDeep, "lstm_deep.nam", false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, LstmDeepFastTanh, "lstm_deep.nam", true)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The 0.7 format's WaveNet options, exact tanh (the reference takes 270 ms
// for the A2-shaped container).
BENCHMARK_CAPTURE(renderTenSeconds, A2Like, "a2_like.nam", false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, Film, "wavenet_film.nam", false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, LayerHead, "wavenet_layer_head.nam", false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, GroupsBottleneck, "wavenet_groups_bottleneck.nam", false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, PostHead, "wavenet_post_head.nam", false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderTenSeconds, ConditionNonWaveNet, "wavenet_condition_nonwavenet.nam", false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
