// The model renderer's speed: 10 s of audio at 48 kHz through each model
// in blocks of 1024 frames, one thread, after an untimed reset (the
// pre-warm). Argument: the CPU path (0: baseline, 1: x86-64-v3). Every
// fixture renders with exact tanh; the standard WaveNet and the LSTMs also
// with fast tanh. Two generated models besides: depthwise layers of 256
// channels and kernel 64 (1 s of audio), and every layer option at once.
//
// `NamModelBenchmark --write_models=DIR` writes the generated models to
// DIR (depthwise.nam, every_option.nam), to render them elsewhere.
//
// Reading files near the 64 MiB cap: the reading alone (`Reading/...`: the
// document and its checked layout), the renderer's load (`Load/...`) and
// the ".namb" converter (`Convert/...`), each file written into a temporary
// folder when first used: `overlong_weights`, the small WaveNet followed by
// 33.5 million one-digit weights (refused); `large_wavenet`, a valid WaveNet
// of 256 channels whose 2.1 million weights are written as a trainer writes
// them; `large_wavenet_short`, one of 29.8 million one-digit weights
// (kernel 64), about the most a file under the cap holds. The overlong and
// the short-weighted files also with their weights before their config
// (`..._weights_first`), which a reader cannot check while it reads them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KernelPathBenchmark.h"
#include "LargeModelFiles.h"
#include "WaveNetBuilder.h"
#include "audio/nam/NamModel.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamToNamb.h"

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

using Loader = std::function<std::unique_ptr<nam::NamModel>(const nam::NamModel::Options&)>;

void render(benchmark::State& state, const Loader& load, int seconds, bool fastTanh) {
  zr::cpu::KernelPath path;
  if (!zr::bench::choosePath(state, path)) return;
  auto nam = load({.fastTanh = fastTanh, .kernelPath = path});
  const std::vector<float> input = testSignal(seconds);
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

void registerModel(const std::string& name, const Loader& load, int seconds, bool fastTanh) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { render(state, load, seconds, fastTanh); })
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond);
}

Loader fixture(const std::string& model) {
  return [model](const nam::NamModel::Options& options) {
    return nam::NamModel::load(std::string(ZR_NAM_FIXTURES) + "/" + model + ".nam", options);
  };
}

Loader generated(nam::Json (*make)()) {
  return [make](const nam::NamModel::Options& options) { return nam::NamModel::fromDocument(make(), options); };
}

const struct {
  const char* name;
  nam::Json (*make)();
  int seconds;
} kGenerated[] = {{"depthwise", nam::test::depthwiseModel, 1}, {"every_option", nam::test::everyOptionModel, kSeconds}};

// Just under the reader's cap of 64 MiB.
constexpr std::uint64_t kLargeFileBytes = nam::kMaxModelFileBytes - 4096;

class LargeFiles {
public:
  LargeFiles() : folder_(std::filesystem::temp_directory_path() / ("zr-nam-large-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(folder_);
  }
  ~LargeFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LargeFiles(const LargeFiles&) = delete;
  LargeFiles& operator=(const LargeFiles&) = delete;

  // The file of this name, written on first use.
  std::string path(const std::string& name) {
    using nam::test::WeightsAt;
    const std::filesystem::path file = folder_ / (name + ".nam");
    if (std::filesystem::exists(file)) return file.string();
    if (name == "overlong_weights") nam::test::writeOverlongWeightList(file, kLargeFileBytes);
    if (name == "overlong_weights_first") nam::test::writeOverlongWeightList(file, kLargeFileBytes, WeightsAt::First);
    if (name == "large_wavenet") nam::test::writeLargeWaveNet(file, kLargeFileBytes, 3, false);
    if (name == "large_wavenet_short") nam::test::writeLargeWaveNet(file, kLargeFileBytes, 64, true);
    if (name == "large_wavenet_short_weights_first")
      nam::test::writeLargeWaveNet(file, kLargeFileBytes, 64, true, WeightsAt::First);
    return file.string();
  }

private:
  std::filesystem::path folder_;
};

LargeFiles& largeFiles() {
  static LargeFiles files;
  return files;
}

// What reads a large file: the reading alone (the document and its
// layout), the renderer's load, the converter.
enum class LargeRead { Reading, Load, Convert };

// Times one read of the file; the label says whether it was refused.
void readLarge(benchmark::State& state, const std::string& name, LargeRead read) {
  const std::string file = largeFiles().path(name);
  state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
  std::string outcome;
  for (auto _ : state) {
    try {
      switch (read) {
        case LargeRead::Reading: benchmark::DoNotOptimize(nam::readModelLayout(nam::readModelDocument(file))); break;
        case LargeRead::Load: benchmark::DoNotOptimize(nam::NamModel::load(file)); break;
        case LargeRead::Convert: nam::convertNamFileToNambFile(file, file + "b", 1.0); break;
      }
      outcome = "read";
    } catch (const std::exception& e) {
      outcome = std::string("refused: ") + e.what();
    }
  }
  state.SetLabel(outcome.substr(0, 100));
}

bool writeModels(int argc, char** argv) {
  const std::string flag = "--write_models=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) != 0) continue;
    for (const auto& model : kGenerated) std::ofstream(arg.substr(flag.size()) + "/" + model.name + ".nam") << model.make();
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (writeModels(argc, argv)) return 0;
  for (const std::string& model : fixtureNames()) registerModel("Render/" + model, fixture(model), kSeconds, false);
  for (const char* model : {"wavenet_a1_standard", "lstm", "lstm_deep"})
    registerModel(std::string("RenderFastTanh/") + model, fixture(model), kSeconds, true);
  for (const auto& model : kGenerated)
    registerModel(std::string("Render/") + model.name, generated(model.make), model.seconds, false);
  for (const char* name : {"overlong_weights", "overlong_weights_first", "large_wavenet", "large_wavenet_short",
                           "large_wavenet_short_weights_first"})
    for (const auto& [read, prefix] : {std::pair{LargeRead::Reading, "Reading/"}, std::pair{LargeRead::Load, "Load/"},
                                       std::pair{LargeRead::Convert, "Convert/"}})
      benchmark::RegisterBenchmark((prefix + std::string(name)).c_str(),
                                   [name, read = read](benchmark::State& state) { readLarge(state, name, read); })
          ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
