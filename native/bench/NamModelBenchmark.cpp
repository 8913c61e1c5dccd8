// The model renderer's speed: 10 s of audio at 48 kHz through each model
// in blocks of 1024 frames, one thread, after an untimed reset (the
// pre-warm). Argument: the CPU path (0: baseline, 1: x86-64-v3). Every
// fixture renders with exact tanh; the standard WaveNet and the LSTMs also
// with fast tanh. Two generated models besides: depthwise layers of 256
// channels and kernel 64 (1 s of audio), and every layer option at once.
//
// `NamModelBenchmark --write_models=DIR` writes the generated models to
// DIR (depthwise.nam, every_option.nam, and the pre-warm table's shapes at
// their size there), to render them elsewhere.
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
//
// The cost of hostile files beside valid ones (`Cost/<shape>/<bytes>/<read>`,
// and a table of them all at the end of the run): each file read by the
// renderer (load, first reset for blocks of 1024 frames and first block)
// and by the exported conversion, each read in a process of its own, its
// CPU time and peak resident memory beside those of a valid WaveNet of the
// same size whose weights are written as a trainer writes them. The shapes:
// one layer of a long history, with a FiLM, as a condition model, five
// deep; repeated weight lists after a long architecture name or a long
// text in the config, repeated configs after the weights (1, 2, 4 and 64
// MiB); containers of 8 and 30 MiB of metadata and thousands of
// submodels; a 60 MB architecture name, the same cut by a bad escape; a
// number of 64 million digits; an escaped NUL; numbers too large for a
// double; and valid models near the renderer's caps, shown but not held to
// the bounds.
//
// The pre-warm's time against the layout's count of it (`Prewarm/<shape>`,
// PrewarmTable.h), each shape just under the cap.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KernelPathBenchmark.h"
#include "LargeModelFiles.h"
#include "PrewarmTable.h"
#include "WaveNetBuilder.h"
#include "ZrUSBTools.h"
#include "audio/nam/NamModel.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamRenderCost.h"
#include "audio/nam/NamToNamb.h"
#include "link/ZrFileLog.h"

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

  const std::filesystem::path& folder() const { return folder_; }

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

// The cost of reading a hostile file beside a valid model of its size:
// each read in a process of its own (this program again, `--cost_child`),
// so that its peak resident memory is its own, measured by the parent as
// the child ends. The child times the read itself (CPU time, repeated to
// 50 ms for small files); the renderer's read is its load, first reset
// (blocks of 1024 frames) and first block, the converter's the exported C
// conversion, which logs a failure.

// What one read cost and gave.
struct ReadCost {
  double cpuSeconds = 0.0;
  double startMiB = 0.0;  // the child's resident memory before the read
  double peakMiB = 0.0;   // its peak
  double logBytes = 0.0;  // what the read added to the library's log
  std::string outcome;
};

enum class CostRead { Render, Convert };

const char* costReadName(CostRead read) { return read == CostRead::Render ? "render" : "convert"; }

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A "kB" line of /proc/self/status ("VmRSS", "VmHWM": the resident memory
// now and at its peak since the program started), in MiB. The peak a
// parent reads as the child ends would count the parent's own, which the
// child's copy of it held before it started this program.
double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0.0;
}

std::uintmax_t logSize() {
  std::error_code ignored;
  const auto size = std::filesystem::file_size(zr::ZrFileLog::instance().file().getFullPathName().toStdString(), ignored);
  return ignored ? 0 : size;
}

std::string readOnce(CostRead read, const std::string& file) {
  if (read == CostRead::Convert) {
    const char* suffix = convertNamToNamb(file.c_str());
    std::error_code ignored;
    std::filesystem::remove(nam::nambPathFor(file), ignored);
    return suffix != nullptr ? "read" : "refused";
  }
  try {
    auto model = nam::NamModel::load(file);
    model->reset(kRate, kBlock);
    std::vector<float> block(kBlock, 0.25f);
    model->process(block.data(), block.data(), kBlock);
    return "read";
  } catch (const std::exception& e) {
    return std::string("refused: ") + e.what();
  }
}

// The child's side: prints "<cpu seconds> <resident MiB before> <peak MiB>
// <log bytes> <outcome>".
int costChild(CostRead read, const std::string& file) {
  const double start = statusMiB("VmRSS");
  const std::uintmax_t logBefore = logSize();
  const double begin = processCpuSeconds();
  std::string outcome;
  int reads = 0;
  do {
    outcome = readOnce(read, file);
    ++reads;
  } while (processCpuSeconds() - begin < 0.05 && reads < 1000);
  const double cpu = (processCpuSeconds() - begin) / reads;
  std::replace(outcome.begin(), outcome.end(), '\n', ' ');
  std::printf("%.9f %.3f %.3f %.0f %s\n", cpu, start, statusMiB("VmHWM"),
              static_cast<double>(logSize() - logBefore) / reads, nam::quotedText(outcome).c_str());
  return 0;
}

ReadCost measureInChild(CostRead read, const std::string& file) {
  const std::string flag = std::string("--cost_child=") + costReadName(read);
  const std::filesystem::path cache = std::filesystem::temp_directory_path() / "zr-nam-cost-cache";
  std::filesystem::create_directories(cache);
  const std::string cacheText = cache.string();
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    setenv("XDG_CACHE_HOME", cacheText.c_str(), 1);
    execl("/proc/self/exe", "NamModelBenchmark", flag.c_str(), file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ReadCost cost;
  std::istringstream fields(text);
  fields >> cost.cpuSeconds >> cost.startMiB >> cost.peakMiB >> cost.logBytes;
  std::getline(fields >> std::ws, cost.outcome);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) cost.outcome = "died (status " + std::to_string(status) + ")";
  return cost;
}

// A shape at one size, and how it is written: a hostile one, or a valid
// model near the renderer's caps (shown, not held to the bounds).
struct CostShape {
  std::string name;
  std::uint64_t bytes;  // the size asked for (the file may be a little smaller); 0: its own
  bool hostile;
  std::function<void(const std::filesystem::path&, std::uint64_t)> write;
};

void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// `model` with as many zeros as its weights.
void writeWithZeroWeights(const std::filesystem::path& file, nam::Json model) {
  model["weights"] = std::vector<int>(static_cast<std::size_t>(nam::ownWeightCount(model, 0).value()), 0);
  writeText(file, model.dump());
}

nam::Json fixtureModel(const std::string& name) {
  return nam::readModelDocument(std::string(ZR_NAM_FIXTURES) + "/" + name + ".nam");
}

// A container of `metadataBytes` of metadata and as many LSTM submodels as
// fill `bytes`, the submodels taking the container's version and rate.
void writeContainer(const std::filesystem::path& file, std::uint64_t bytes, std::uint64_t metadataBytes) {
  nam::Json lstm = fixtureModel("lstm");
  for (const char* key : {"version", "sample_rate", "metadata"}) lstm.erase(key);
  // Its weights as a trainer writes them, 17 digits each.
  std::vector<double> weights(lstm["weights"].get_binary().size() / sizeof(float));
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = std::sin(static_cast<double>(i) + 1.0);
  lstm["weights"] = weights;
  const std::string model = lstm.dump();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << R"({"version":"0.7.0","architecture":"SlimmableContainer","sample_rate":48000,"metadata":{"notes":")"
      << std::string(metadataBytes, 'n') << R"("},"config":{"submodels":[)";
  const std::uint64_t each = model.size() + 32;
  const std::uint64_t count = std::max<std::uint64_t>(1, (bytes - std::min(bytes, metadataBytes + 200)) / each);
  for (std::uint64_t i = 0; i < count; ++i)
    out << (i > 0 ? "," : "") << R"({"max_value":)" << static_cast<double>(i + 1) / static_cast<double>(count)
        << R"(,"model":)" << model << "}";
  out << "]}}";
}

// 32 submodels of 4.3 million weights each with their lists empty, and
// `metadataBytes` of metadata.
void writeEmptyListsWithMetadata(const std::filesystem::path& file, std::uint64_t metadataBytes) {
  nam::Json model = nam::test::largeWaveNet(1, 64);
  model["weights"] = nam::Json::array();
  nam::Json submodels = nam::Json::array();
  for (int i = 0; i < 32; ++i) submodels.push_back({{"max_value", (i + 1) / 32.0}, {"model", model}});
  writeText(file, nam::Json{{"version", "0.7.0"},
                            {"architecture", "SlimmableContainer"},
                            {"metadata", {{"notes", std::string(metadataBytes, 'n')}}},
                            {"config", {{"submodels", submodels}}}}
                      .dump());
}

// The small WaveNet fixture with `value` in place of its weight 3's text.
void writeFixtureWith(const std::filesystem::path& file, const std::string& pointer, const std::string& value) {
  nam::Json model = fixtureModel("wavenet");
  model["weights"] = nam::Json(std::vector<float>(model["weights"].get_binary().size() / sizeof(float), 0.125f));
  model[nam::Json::json_pointer(pointer)] = "@";
  std::string text = model.dump();
  writeText(file, text.replace(text.find("\"@\""), 3, value));
}

constexpr std::uint64_t kMiB = 1 << 20;

using CostWriter = std::function<void(const std::filesystem::path&, std::uint64_t)>;

// A writer of a file of its own size, whatever size is asked.
CostWriter ofItsOwnSize(std::function<void(const std::filesystem::path&)> write) {
  return [write = std::move(write)](const std::filesystem::path& file, std::uint64_t) { write(file); };
}

CostWriter longHistory(bool film, int conditions) {
  return ofItsOwnSize([=](const std::filesystem::path& file) {
    writeText(file, nam::test::longHistoryWaveNet(film, conditions).dump());
  });
}

CostWriter repeatedKeys(nam::test::RepeatedKeys shape) {
  return [shape](const std::filesystem::path& file, std::uint64_t bytes) {
    writeText(file, nam::test::repeatedKeysText(shape, bytes));
  };
}

CostWriter container(std::uint64_t metadataBytes) {
  return [metadataBytes](const std::filesystem::path& file, std::uint64_t bytes) {
    writeContainer(file, bytes, metadataBytes);
  };
}

// `head`, text of `x` to the size asked, then `tail`.
CostWriter longText(std::string head, std::string tail, char fill = 'x') {
  return [=](const std::filesystem::path& file, std::uint64_t bytes) {
    writeText(file, head + std::string(bytes - head.size() - tail.size(), fill) + tail);
  };
}

CostWriter fixtureWith(std::string pointer, std::string value) {
  return ofItsOwnSize([=](const std::filesystem::path& file) { writeFixtureWith(file, pointer, value); });
}

nam::Json lstmModel(int layers, int hidden, int rate) {
  return {{"version", "0.5.4"},
          {"architecture", "LSTM"},
          {"config", {{"input_size", 1}, {"hidden_size", hidden}, {"num_layers", layers}}},
          {"sample_rate", rate}};
}

// One depthwise layer of 64 channels and a history of 262,142 frames: 128
// MiB of buffers, half the cap.
nam::Json longHistoryOf64Channels() {
  nam::Json model = nam::test::longHistoryWaveNet(false, 0);
  nam::Json& array = model["config"]["layers"][0];
  array["channels"] = 64;
  array["groups_input"] = 64;
  array["layer1x1"]["groups"] = 64;
  return model;
}

CostWriter withZeroWeights(nam::Json (*model)()) {
  return ofItsOwnSize([model](const std::filesystem::path& file) { writeWithZeroWeights(file, model()); });
}

std::vector<CostShape> costShapes() {
  using nam::test::RepeatedKeys;
  constexpr bool hostile = true, valid = false;
  const std::uint64_t repeatSizes[] = {kMiB, 2 * kMiB, 4 * kMiB, kLargeFileBytes};
  std::vector<CostShape> shapes = {
      {"long_history", 0, hostile, longHistory(false, 0)},
      {"long_history_film", 0, hostile, longHistory(true, 0)},
      {"long_history_film_as_condition", 0, hostile, longHistory(true, 1)},
      {"long_history_film_five_deep", 0, hostile, longHistory(true, 4)},
  };
  const std::pair<const char*, RepeatedKeys> repeats[] = {
      {"weights_after_long_architecture", RepeatedKeys::WeightsAfterALongArchitecture},
      {"weights_after_long_config_text", RepeatedKeys::WeightsAfterALongTextInTheConfig},
      {"configs_after_weights", RepeatedKeys::ConfigsAfterTheWeights}};
  for (const auto& [name, shape] : repeats)
    for (const std::uint64_t bytes : repeatSizes) shapes.push_back({name, bytes, hostile, repeatedKeys(shape)});
  const std::vector<CostShape> others = {
      {"container_metadata_8MiB", 17'500'000, hostile, container(8 * kMiB)},
      {"container_metadata_30MiB", kLargeFileBytes, hostile, container(30 * kMiB)},
      {"container_empty_lists_metadata", 0, hostile,
       ofItsOwnSize([](const std::filesystem::path& file) { writeEmptyListsWithMetadata(file, 4'000'000); })},
      {"long_architecture", 60'000'000, hostile,
       longText(R"({"version":"0.5.4","architecture":")", R"(","config":{},"weights":[]})")},
      {"long_text_cut_by_bad_escape", 60'000'000, hostile,
       longText(R"({"version":"0.5.4","architecture":")", R"(\q","config":{},"weights":[]})")},
      {"long_integer", kLargeFileBytes, hostile, longText(R"({"version":"0.5.4","sample_rate":)", "}", '7')},
      {"escaped_nul", 0, hostile, fixtureWith("/architecture", R"("Line\u0000ar")")},
      {"number_overflow", 0, hostile, fixtureWith("/weights/3", "1e999999")},
      {"sample_rate_overflow", 0, hostile, fixtureWith("/sample_rate", "1e999")},
      // Valid models near the renderer's caps: the trainer's largest LSTM
      // at 96 kHz and one of 64 thin layers at 384 kHz (pre-warm work 95%
      // and 78% of the cap), half the cap of buffers, and wide layers (61%
      // of the pre-warm cap).
      {"lstm_5x96_96kHz", 0, valid, withZeroWeights([] { return lstmModel(5, 96, 96000); })},
      {"thin_deep_lstm", 0, valid, withZeroWeights([] { return lstmModel(64, 1, 384000); })},
      {"long_history_64_channels", 0, valid, withZeroWeights(longHistoryOf64Channels)},
      {"wide_wavenet", 0, valid, withZeroWeights([] { return nam::test::largeWaveNet(9, 6); })},
  };
  shapes.insert(shapes.end(), others.begin(), others.end());
  return shapes;
}

// One row of the printed table: a shape, a read, the valid model's cost.
struct CostRow {
  std::string shape;
  bool bounded;  // a hostile shape, held to the bounds
  double fileMiB;
  CostRead read;
  ReadCost hostile;
  ReadCost valid;
};

std::vector<CostRow>& costRows() {
  static std::vector<CostRow> rows;
  return rows;
}

// Each file written on first use into the large files' folder, the valid
// model of each size measured once.
class CostFiles {
public:
  std::filesystem::path shape(const CostShape& shape) {
    const auto file = largeFiles().folder() / (shape.name + "-" + std::to_string(shape.bytes) + ".nam");
    if (!std::filesystem::exists(file)) shape.write(file, shape.bytes);
    return file;
  }

  // A valid model of the file's size, and its cost, each measured once.
  const ReadCost& valid(std::uint64_t bytes, CostRead read) {
    const auto key = std::make_pair(bytes, read);
    if (const auto found = costs_.find(key); found != costs_.end()) return found->second;
    const auto file = largeFiles().folder() / ("valid-" + std::to_string(bytes) + ".nam");
    if (!std::filesystem::exists(file)) nam::test::writeValidWaveNet(file, bytes);
    return costs_[key] = measureInChild(read, file.string());
  }

private:
  std::map<std::pair<std::uint64_t, CostRead>, ReadCost> costs_;
};

CostFiles& costFiles() {
  static CostFiles files;
  return files;
}

void readCost(benchmark::State& state, const CostShape& shape, CostRead read) {
  const auto file = costFiles().shape(shape);
  const std::uint64_t bytes = std::filesystem::file_size(file);
  CostRow row{shape.name, shape.hostile, static_cast<double>(bytes) / kMiB, read, {}, {}};
  for (auto _ : state) {
    row.hostile = measureInChild(read, file.string());
    row.valid = costFiles().valid(bytes, read);
  }
  state.counters["MiB"] = row.fileMiB;
  state.counters["cpu_s"] = row.hostile.cpuSeconds;
  state.counters["peak_MiB"] = row.hostile.peakMiB;
  state.counters["valid_cpu_s"] = row.valid.cpuSeconds;
  state.counters["valid_peak_MiB"] = row.valid.peakMiB;
  state.SetLabel(row.hostile.outcome.substr(0, 60));
  costRows().push_back(std::move(row));
}

std::string figure(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The table of every cost row that ran: the hostile file's CPU time and peak
// growth beside the valid model's, against the bounds (at most twice the
// valid model's time, at most 4 times the file and the renderer's cap on
// buffers more memory, under 2 s at 64 MiB).
void printCostTable() {
  if (costRows().empty()) return;
  std::printf("\n| shape | MiB | read | CPU | peak (growth) | valid CPU | valid peak (growth) | bounds | outcome |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const CostRow& row : costRows()) {
    const ReadCost& h = row.hostile;
    const ReadCost& v = row.valid;
    const double growth = h.peakMiB - h.startMiB;
    const double mostGrowth = 4.0 * row.fileMiB + static_cast<double>(nam::kMaxRenderBytes) / kMiB;
    std::string bounds;
    if (!row.bounded) bounds = "valid, near a cap";
    // Below a millisecond the time is the program's noise.
    else if (h.cpuSeconds > 2.0 * v.cpuSeconds && h.cpuSeconds > 1e-3)
      bounds += "time ";
    if (row.bounded && growth > mostGrowth) bounds += "memory ";
    if (row.fileMiB > 60.0 && h.cpuSeconds > 2.0) bounds += "2 s ";
    std::printf("| %s | %s | %s | %s s | %s MiB (%s) | %s s | %s MiB (%s) | %s | %s%s |\n", row.shape.c_str(),
                figure(row.fileMiB, "%.3g").c_str(), costReadName(row.read), figure(h.cpuSeconds, "%.3g").c_str(),
                figure(h.peakMiB, "%.4g").c_str(), figure(growth, "%.3g").c_str(),
                figure(v.cpuSeconds, "%.3g").c_str(), figure(v.peakMiB, "%.4g").c_str(),
                figure(v.peakMiB - v.startMiB, "%.3g").c_str(), bounds.empty() ? "within" : (row.bounded ? "OVER: " + bounds : bounds).c_str(),
                h.outcome.substr(0, 90).c_str(),
                h.logBytes > 0 ? (", log +" + figure(h.logBytes, "%.0f") + " B").c_str() : "");
  }
}

bool writeModels(int argc, char** argv) {
  const std::string flag = "--write_models=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) != 0) continue;
    for (const auto& model : kGenerated) std::ofstream(arg.substr(flag.size()) + "/" + model.name + ".nam") << model.make();
    nam::bench::writePrewarmModels(arg.substr(flag.size()));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--cost_child=", 0) == 0)
    return costChild(std::string(argv[1]) == "--cost_child=convert" ? CostRead::Convert : CostRead::Render, argv[2]);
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
  for (const CostShape& shape : costShapes())
    for (const CostRead read : {CostRead::Render, CostRead::Convert})
      benchmark::RegisterBenchmark(("Cost/" + shape.name + "/" + std::to_string(shape.bytes) + "/" + costReadName(read)).c_str(),
                                   [shape, read](benchmark::State& state) { readCost(state, shape, read); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  nam::bench::registerPrewarmBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printCostTable();
  nam::bench::printPrewarmTable();
  benchmark::Shutdown();
  return 0;
}
