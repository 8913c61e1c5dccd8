/*
 * Times how long a model's reset takes to pre-warm, set against the count that the layout assigns
 * to that pre-warm, for a fixed list of model families. Each family builds a model document from
 * one size. `largestTaken` binary-searches that size for the biggest model `readModelLayout` still
 * accepts, using `countOf`, which turns the layout's cost refusals into an empty result. `prewarm`
 * times fresh loads' first reset in thread CPU time and appends a row to a process-wide list.
 * `printPrewarmTable` reads that list, so it only has something to print after the benchmarks have
 * run. `writePrewarmModels` repeats the same search to write those models as files.
 */
#include "PrewarmTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WaveNetBuilder.h"
#include "audio/nam/NamModel.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamRenderCost.h"

namespace nam::bench {

namespace {

using test::LayerArrayShape;
using test::thinConditions;
using test::waveNetModel;

// The share of the cap every shape is scaled to at least.
constexpr double kLeastShare = 0.95;

// The loads timed a shape, its least time kept.
constexpr int kRounds = 3;

// A shape of a family at a size: `make(scale)` counts more as `scale`
// grows, from `least` to `most`.
struct PrewarmShape {
  std::string name;
  // Builds the model document for one size. What the size means depends on the family: a dilation,
  // a condition model's frames, a sample rate or a receptive field.
  std::function<Json(int)> make;
  // Lowest size searched. `largestTaken` never tests it and returns it when every larger size is
  // refused.
  int least;
  int most;
};

// Small weights of a fixed sequence, as many as the model's sizes ask.
Json withWeights(Json model) {
  // The weight count is read from the document's own config, so the weights are sized after the
  // rest of the model is set.
  const std::int64_t count = ownWeightCount(model, 0).value();
  std::vector<float> weights(static_cast<std::size_t>(count));
  // A fixed seed and a linear congruential step give the same weights on every run, so the written
  // files and the timings repeat.
  std::uint32_t state = 12345;
  for (float& w : weights) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits of the state over 2^24 fall in [0, 1), so each weight lies in [0.05, 0.15).
    // A shifted state of 0 gives 0.05; 2^24 − 1 gives just under 0.15.
    w = 0.05f + 0.1f * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  model["weights"] = weights;
  return model;
}

std::vector<int> repeated(int count, int dilation) { return std::vector<int>(static_cast<std::size_t>(count), dilation); }

// Only `sample_rate` varies with the family's size here; the layers and hidden size stay fixed.
Json lstm(int layers, int hidden, int rate) {
  return withWeights({{"version", "0.7.0"},
                      {"architecture", "LSTM"},
                      {"config", {{"input_size", 1}, {"hidden_size", hidden}, {"num_layers", layers}}},
                      {"sample_rate", rate}});
}

// Layers of 256 channels and kernel 3 in groups.
Json grouped(int groups, int dilation) {
  // The same group count goes to both the input groups and the 1x1 groups. At 256 groups of 256
  // channels every group holds one channel, which the table calls depthwise.
  const LayerArrayShape array{
      .channels = 256, .dilations = repeated(16, dilation), .groupsInput = groups, .layer1x1Groups = groups};
  return waveNetModel({.arrays = {array}});
}

// The list is rebuilt on each call. Its order sets both the benchmarks' registration order and the
// numbers in the written file names.
std::vector<PrewarmShape> prewarmShapes() {
  std::vector<PrewarmShape> shapes = {
      {"dense 256 channels, kernel 16, 3 layers",
       [](int d) { return waveNetModel({.arrays = {{.channels = 256, .kernel = 16, .dilations = repeated(3, d)}}}); }, 1,
       5800},
      {"dense 256 channels, kernel 3, 8 layers",
       [](int d) { return waveNetModel({.arrays = {{.channels = 256, .dilations = repeated(8, d)}}}); }, 1, 16000},
      {"16 groups of 256 channels, kernel 3, 16 layers", [](int d) { return grouped(16, d); }, 1, 8000},
      {"64 groups of 256 channels, kernel 3, 16 layers", [](int d) { return grouped(64, d); }, 1, 8000},
      {"depthwise 256 channels, kernel 3, 16 layers", [](int d) { return grouped(256, d); }, 1, 8000},
      // Its count steps up by a quarter where its taps pass 16 MiB: at a
      // dilation of 390 they reach 6.5 and 13 MiB back.
      {"depthwise 64 channels, kernel 3, 64 layers of dilation 390, a thin condition model",
       [](int frames) {
         // The main array stays fixed; the size goes to the condition model's frames.
         return waveNetModel(
             {.arrays = {{.channels = 64, .dilations = repeated(64, 390), .groupsInput = 64, .layer1x1Groups = 64}},
              .condition = thinConditions(1, frames)});
       },
       1, 65536},
      {"depthwise 256 channels, kernel 1, 22 layers, 4 thin condition models",
       [](int d) {
         // The size goes to the four condition models; the 22 layers of kernel 1 stay fixed.
         return waveNetModel({.arrays = {{.channels = 256, .kernel = 1, .dilations = repeated(22, 1), .groupsInput = 256,
                                          .layer1x1Groups = 256}},
                              .condition = thinConditions(4, d)});
       },
       1, 262000},
      {"depthwise 256 channels, kernel 2, 7 layers of dilation 8000, 4 thin condition models",
       [](int d) {
         return waveNetModel({.arrays = {{.channels = 256, .kernel = 2, .dilations = repeated(7, 8000),
                                          .groupsInput = 256, .layer1x1Groups = 256}},
                              .condition = thinConditions(4, d)});
       },
       1, 262000},
      {"dense 32 channels, kernel 3, 32 layers of long dilation, a thin condition model",
       [](int d) {
         // Here the dilation scales and the condition model is fixed at 65536, the reverse of the
         // shapes above.
         return waveNetModel(
             {.arrays = {{.channels = 32, .dilations = repeated(32, d)}}, .condition = thinConditions(1, 65536)});
       },
       1, 4090},
      {"dense 64 channels, kernel 2, 32 layers of long dilation",
       [](int d) { return waveNetModel({.arrays = {{.channels = 64, .kernel = 2, .dilations = repeated(32, d)}}}); }, 1,
       8190},
      {"depthwise 256 channels, a head of kernel 46 and long dilation, a thin condition model",
       [](int d) {
         // Only the head's dilation scales; the single layer and its condition stay fixed.
         return waveNetModel({.arrays = {{.channels = 256, .kernel = 1, .dilations = {1}, .groupsInput = 256,
                                          .layer1x1Groups = 256, .headKernel = 46, .headDilation = d}},
                              .condition = thinConditions(1, 65536)});
       },
       1, 5800},
      {"dense 256 channels, 8 layers, a head of kernel 64 and long dilation",
       [](int d) {
         return waveNetModel({.arrays = {{.channels = 256, .kernel = 1, .dilations = repeated(8, 1), .headKernel = 64,
                                          .headDilation = d}}});
       },
       1, 4160},
      {"LSTM, 1 layer of 512 units", [](int rate) { return lstm(1, 512, rate); }, 8000, 384000},
      {"LSTM, 5 layers of 96 units", [](int rate) { return lstm(5, 96, rate); }, 8000, 384000},
      {"LSTM, 64 layers of 12 units", [](int rate) { return lstm(64, 12, rate); }, 8000, 384000},
      {"ConvNet, 64 channels, 16 blocks",
       [](int d) {
         // The ConvNet's sample rate is fixed at 48000, and the size sets all 16 dilations.
         return withWeights({{"version", "0.7.0"},
                             {"architecture", "ConvNet"},
                             {"config",
                              {{"channels", 64}, {"dilations", repeated(16, d)}, {"batchnorm", true}, {"activation", "Tanh"}}},
                             {"sample_rate", 48000}});
       },
       1, 16000},
      {"Linear",
       [](int frames) {
         // The size is the receptive field, so the weight count grows with it.
         return withWeights({{"version", "0.7.0"},
                             {"architecture", "Linear"},
                             {"config", {{"receptive_field", frames}, {"bias", true}}},
                             {"sample_rate", 48000}});
       },
       1, 262144},
      {"16 arrays of 64 layers of 1 channel, 4 thin condition models",
       [](int d) {
         LayerArrayShape array{.kernel = 2, .dilations = repeated(64, 255)};
         // Sixteen copies of one array of 64 layers, each of kernel 2 at dilation 255; only the
         // conditions scale.
         std::vector<LayerArrayShape> arrays(16, array);
         return waveNetModel({.arrays = arrays, .condition = thinConditions(4, d)});
       },
       1, 262000},
      {"5 nested models of 16 channels, kernel 3, 10 layers",
       [](int d) {
         const LayerArrayShape array{.channels = 16, .dilations = repeated(10, d)};
         std::optional<Json> condition;
         // Each level takes the previous model as its condition, and the first level has none. The
         // loop runs five times, so `condition` holds the outermost model when it is dereferenced.
         for (int level = 0; level < 5; ++level) condition = waveNetModel({.arrays = {array}, .condition = condition});
         return *condition;
       },
       1, 13000},
      {"FiLM in every place, 128 channels, bottleneck 64, 16 layers",
       [](int d) {
         const LayerArrayShape conditionArray{.channels = 8, .dilations = repeated(4, 1), .headSize = 8};
         std::array<test::FilmSpec, 8> films;
         // Every one of the eight FiLM slots is active, with shift and one group.
         for (test::FilmSpec& film : films) film = {.active = true, .shift = true, .groups = 1};
         std::vector<std::string> gating;
         // Gating cycles none, gated, blended by layer index. Across 16 layers that is six none
         // (0, 3, …, 15), five gated and five blended.
         for (int i = 0; i < 16; ++i) gating.push_back(i % 3 == 0 ? "none" : i % 3 == 1 ? "gated" : "blended");
         const LayerArrayShape array{.conditionSize = 8,
                                     .channels = 128,
                                     .bottleneck = 64,
                                     .dilations = repeated(16, d),
                                     .gating = gating,
                                     .head1x1 = true,
                                     .head1x1Out = 32,
                                     .films = films};
         return waveNetModel({.arrays = {array}, .condition = waveNetModel({.arrays = {conditionArray}})});
       },
       1, 8000},
      {"depthwise 256 channels, a layer of kernel 64, 4 thin condition models",
       [](int frames) { return test::longReachLayer(64, 1000, true, frames); }, 1, 262000},
      {"dense 256 channels into a bottleneck of 1, a layer of kernel 64, 4 thin condition models",
       [](int frames) { return test::longReachLayer(64, 1000, false, frames); }, 1, 262000},
      {"depthwise 256 channels, a head of kernel 46, 4 thin condition models",
       [](int frames) { return test::longReachHead(256, 1, 1000, frames); }, 1, 262000},
      {"depthwise 256 channels, a head of kernel 46 and 33 outputs",
       [](int d) { return test::longReachHead(256, 33, d, 0); }, 1, 5800},
      {"a post-stack head of 64 stages of kernel 64 over one channel, 4 thin condition models",
       [](int frames) { return test::longPostHead(64, 64, frames); }, 1, 262000},
      {"dense 24 channels, kernel 3, 28 layers of dilation 3072, a thin condition model",
       [](int frames) { return test::denseLayersOf24(28, 3072, frames); }, 1, 262000},
      {"dense 24 channels, kernel 3, 28 layers of dilation 3328, a thin condition model",
       [](int frames) { return test::denseLayersOf24(28, 3328, frames); }, 1, 262000},
      {"depthwise 256 channels, kernel 3, 2 layers, a dense mixin of 256 condition channels",
       [](int frames) { return test::denseMixinIntoDepthwise(256, 2, frames); }, 1, 65000},
      {"depthwise 256 channels, kernel 3, 8 layers, a dense mixin of 64 condition channels",
       [](int frames) { return test::denseMixinIntoDepthwise(64, 8, frames); }, 1, 65000},
  };
  return shapes;
}

// The count of the model's pre-warm, or nothing where the layout refuses
// it for its cost (its pre-warm or its buffers).
std::optional<std::int64_t> countOf(const Json& model) {
  try {
    // Reading the layout is what refuses a model, so the count comes only from a model the layout
    // accepts.
    return prewarmWork(readModelLayout(model));
  } catch (const std::runtime_error& e) {
    const std::string reason = e.what();
    // Only refusals whose messages name the pre-warm or the buffers shrink the search. Any other
    // error is rethrown, so a malformed shape stops the run instead of being taken for too large.
    if (reason.find("pre-warm of") != std::string::npos || reason.find("buffers of") != std::string::npos)
      return std::nullopt;
    throw;
  }
}

// The largest size of the shape the layout takes.
int largestTaken(const PrewarmShape& shape) {
  int least = shape.least;
  int most = shape.most;
  // If the top size is accepted, no search is needed.
  if (countOf(shape.make(most))) return most;
  // Assumes acceptance falls off once, as the size grows. `least` stays on the accepted side and
  // `most` on the refused side until they are adjacent. For 1 and 5800 with 5800 refused, the
  // first middle is 2900, and then the bound on its side moves to it.
  while (most - least > 1) {
    const int middle = least + (most - least) / 2;
    (countOf(shape.make(middle)) ? least : most) = middle;
  }
  return least;
}

double threadSeconds() {
  // Thread CPU time leaves out time this thread spends descheduled and work done on other threads.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One table row: the layout's count and frames for the chosen model, and the best reset time
// found.
struct PrewarmRow {
  std::string shape;
  std::int64_t count = 0;
  std::int64_t frames = 0;
  double seconds = 0.0;
};

std::vector<PrewarmRow>& prewarmRows() {
  // A function-local static, so rows outlive each benchmark and `printPrewarmTable` can read them
  // after all have run. They are kept in run order.
  static std::vector<PrewarmRow> rows;
  return rows;
}

void prewarm(benchmark::State& state, const PrewarmShape& shape) {
  // The search and the layout are done once, outside the timed loop, since the search reads the
  // layout many times.
  const Json model = shape.make(largestTaken(shape));
  const ModelLayout layout = readModelLayout(model);
  PrewarmRow row{shape.name, prewarmWork(layout), prewarmFrames(layout), 0.0};
  // The best of a few loads' first resets (a later reset finds its buffers
  // allocated and their pages mapped): the shared machine's load slows a run
  // by up to 1.6 times, not every shape alike, and would decide the spread.
  for (auto _ : state) {
    // Starts far above any real time so the first round always sets it.
    row.seconds = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      auto nam = NamModel::fromDocument(model);
      // Loading happens before the clock is read, so only the reset falls between the two clock
      // reads.
      const double start = threadSeconds();
      nam->reset(48000, 1024);
      row.seconds = std::min(row.seconds, threadSeconds() - start);
    }
  }
  // Share of the cap: a count at 97% of `kMaxPrewarmWork` gives 0.97.
  state.counters["share"] = static_cast<double>(row.count) / static_cast<double>(kMaxPrewarmWork);
  // Seconds per counted unit, in nanoseconds. For example, 0.5 s over 10^9 units gives 0.5 ns.
  state.counters["ns_per_unit"] = 1e9 * row.seconds / static_cast<double>(row.count);
  // Appended once per benchmark run, since each is registered with a single iteration.
  prewarmRows().push_back(row);
}

}  // namespace

void registerPrewarmBenchmarks() {
  for (const PrewarmShape& shape : prewarmShapes())
    benchmark::RegisterBenchmark(("Prewarm/" + shape.name).c_str(),
                                 [shape](benchmark::State& state) { prewarm(state, shape); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// Does its own search for each shape instead of reading the rows, so it works without running any
// benchmark.
void writePrewarmModels(const std::string& folder) {
  const std::vector<PrewarmShape> shapes = prewarmShapes();
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // A single-digit place gets a leading zero: index 0 writes prewarm-01.nam, and index 9 writes
    // prewarm-10.nam. The temporary stream is closed at the end of the statement.
    std::ofstream(folder + "/prewarm-" + (i + 1 < 10 ? "0" : "") + number + ".nam")
        << shapes[i].make(largestTaken(shapes[i]));
  }
}

void printPrewarmTable() {
  // With no rows, for example when every pre-warm benchmark was filtered out, nothing is printed.
  if (prewarmRows().empty()) return;
  double cheapest = 1e30;
  double dearest = 0.0;
  std::printf("\n| shape | count (share of the cap) | frames | pre-warm CPU (best of %d) | ns a unit |\n|---|---|---|---|---|\n",
              kRounds);
  for (const PrewarmRow& row : prewarmRows()) {
    const double share = static_cast<double>(row.count) / static_cast<double>(kMaxPrewarmWork);
    const double ns = 1e9 * row.seconds / static_cast<double>(row.count);
    cheapest = std::min(cheapest, ns);
    dearest = std::max(dearest, ns);
    std::printf("| %s | %.3g (%.1f%%)%s | %lld | %.2f s | %.3f |\n", row.shape.c_str(), static_cast<double>(row.count),
                100.0 * share, share < kLeastShare ? " UNDER" : "", static_cast<long long>(row.frames), row.seconds, ns);
  }
  // The spread is the dearest unit cost over the cheapest: 0.2 to 0.5 ns prints as 2.50 times.
  std::printf("\nns a unit from %.3f to %.3f: %.2f times\n", cheapest, dearest, dearest / cheapest);
}

}  // namespace nam::bench
