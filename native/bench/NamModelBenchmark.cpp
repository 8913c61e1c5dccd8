// The model renderer's speed: 10 s of audio at 48 kHz through each model
// in blocks of 1024 frames, one thread, after an untimed reset (the
// pre-warm). Argument: the CPU path (0: baseline, 1: x86-64-v3). Every
// fixture renders with exact tanh; the standard WaveNet and the LSTMs also
// with fast tanh.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KernelPathBenchmark.h"
#include "audio/nam/NamModel.h"

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;
constexpr int kBlock = 1024;

std::vector<float> testSignal(int seconds) {
  std::vector<float> signal(static_cast<std::size_t>(kRate) * static_cast<std::size_t>(seconds));
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    signal[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * (50.0 + 500.0 * t) * t));
  }
  return signal;
}

std::string fixturePath(const std::string& model) { return std::string(ZR_NAM_FIXTURES) + "/" + model + ".nam"; }

void render(benchmark::State& state, const std::string& model, bool fastTanh) {
  zr::cpu::KernelPath path;
  if (!zr::bench::choosePath(state, path)) return;
  auto nam = nam::NamModel::load(fixturePath(model), {.fastTanh = fastTanh, .kernelPath = path});
  const std::vector<float> input = testSignal(kSeconds);
  std::vector<float> output(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    nam->reset(kRate, kBlock);
    state.ResumeTiming();
    for (std::size_t done = 0; done < input.size(); done += kBlock) {
      const int n = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - done));
      nam->process(input.data() + done, output.data() + done, n);
    }
    benchmark::DoNotOptimize(output.data());
  }
}

// The fixtures CMake checks for, separated by commas.
std::vector<std::string> fixtureNames() {
  std::vector<std::string> names;
  std::istringstream list(ZR_NAM_MODELS);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

void registerModel(const std::string& name, const std::string& model, bool fastTanh) {
  benchmark::RegisterBenchmark(name.c_str(), [model, fastTanh](benchmark::State& state) { render(state, model, fastTanh); })
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  for (const std::string& model : fixtureNames()) registerModel("Render/" + model, model, false);
  for (const char* model : {"wavenet_a1_standard", "lstm", "lstm_deep"})
    registerModel(std::string("RenderFastTanh/") + model, model, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
