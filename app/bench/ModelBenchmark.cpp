// The data model's hot paths: every slider rebuild formats its value, every
// preset switch reads a whole block list.

#include <benchmark/benchmark.h>

#include <vector>

#include "PresetBlockListBuilder.h"
#include "model/ValueDisplay.h"
#include "model/ValueDisplayKeys.h"
#include "model/ZrModelPreset.h"

namespace {

struct Call {
  QString key;
  double value;
  int precision;
};

// One call per key with a value its rule shows, plus a key no rule names.
std::vector<Call> callsOverAllKeys() {
  std::vector<Call> calls;
  for (const ValueDisplayRule& rule : valueDisplayRules()) {
    const double value = rule.kind == ValueDisplayRule::Kind::labels ? rule.labels.size() / 2 : 123.456;
    calls.push_back({rule.key, value, 1});
  }
  calls.push_back({QStringLiteral("ValToStr_999"), 3.14159, 2});
  return calls;
}

void BM_GetControlsConversionValue(benchmark::State& state) {
  const std::vector<Call> calls = callsOverAllKeys();
  std::size_t next = 0;
  for (auto _ : state) {
    const Call& call = calls[next];
    benchmark::DoNotOptimize(getControlsConversionValue(call.key, call.value, call.precision, u"en_US"));
    next = next + 1 == calls.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_GetControlsConversionValue);

void BM_ReadDataOfACompleteList(benchmark::State& state) {
  const std::vector<uint8_t> bytes = zr::test::PresetBlockListBuilder::complete();
  for (auto _ : state) {
    ZrModelPreset preset;
    benchmark::DoNotOptimize(preset.readData(bytes));
    benchmark::DoNotOptimize(preset);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDataOfACompleteList);

}  // namespace

BENCHMARK_MAIN();
