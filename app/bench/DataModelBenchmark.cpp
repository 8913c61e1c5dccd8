// The data model's start and load: reading the effect catalogue, and
// parsing every reply of the after-connect load.

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <vector>

#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "model/AlgDataAsset.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrReplyParser.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::float32le;
using zr::test::int32le;

// The console lines of every reply would measure the terminal.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Members are built in declaration order, so the clock exists before the lambda hands its address
// to the instance. The clock is also destroyed after the instance. The folders and the preferences
// file all lie under a folder that does not exist.
struct BenchInstance {
  zr::VirtualClock clock;
  std::unique_ptr<zr::Instance> instance = [this] {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(QStringLiteral("/nonexistent/support"), QStringLiteral("/nonexistent/tmp"));
    config.preferencesFile = QStringLiteral("/nonexistent/preferences.ini");
    return std::make_unique<zr::Instance>(std::move(config));
  }();
};

// onInit without its turn of the loop: read the embedded asset, parse it
// aside, swap it in, announce it.
void BM_OnInit(benchmark::State& state) {
  // Installed before the instance is built, so its start-up messages are dropped too; passing null
  // at the end restores Qt's default handler.
  qInstallMessageHandler(quiet);
  BenchInstance bench;
  ZrModelManagerCenter& catalogue = bench.instance->singletons().get<ZrModelManagerCenter>();
  // Drains work queued while the instance and the catalogue singleton were created, so the first
  // timed iteration does not pay for it.
  bench.clock.runPending();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The asset is read inside the loop, so the read is timed along with the parse.
    const zr::AssetLoader::Result asset = zr::readAlgDataAsset(bench.instance->assets());
    bytes = static_cast<std::size_t>(asset.data.size());
    benchmark::DoNotOptimize(catalogue.loadFromText(asset.data));
    // Runs whatever this load queued within the same iteration, so that work is timed and does not
    // pile up across iterations.
    bench.clock.runPending();
  }
  // Assumes every read returns the same size: an asset of N bytes over 50 iterations reports 50·N
  // bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  qInstallMessageHandler(nullptr);
}
BENCHMARK(BM_OnInit)->Unit(benchmark::kMillisecond);

// The replies of one after-connect load, in their order.
std::vector<std::pair<uint32_t, Bytes>> loadReplies() {
  using Control = ZrModelPresetControl;
  Bytes list;
  // The preset list is three runs rather than interleaved records: all indices as int32, then all
  // names in 17-byte fields, then all styles in 10-byte fields. For 240 presets that is 960 + 4080
  // + 2400 = 7440 bytes after the leading sub-command.
  for (int i = 0; i < Control::kPresetCount; ++i) list = concat({list, int32le(i)});
  for (int i = 0; i < Control::kPresetCount; ++i) list = concat({list, zr::test::textField("Preset " + std::to_string(i), 17)});
  for (int i = 0; i < Control::kPresetCount; ++i) list = concat({list, zr::test::textField("Rock", 10)});
  Bytes ir(160, 0);
  for (int i = 0; i < 20; ++i) ir = concat({ir, zr::test::textField("IR " + std::to_string(i), 17)});
  Bytes clone(80, 0);
  for (int i = 0; i < 10; ++i) clone = concat({clone, zr::test::textField("Clone " + std::to_string(i), 17)});
  Bytes eq;
  // The EQ reply is 31 little-endian floats, 0 to 30, 124 bytes in all.
  for (int i = 0; i < 31; ++i) eq = concat({eq, float32le(static_cast<float>(i))});
  // The value-address replies lead with their 32-bit sub-command before the data. The preset data
  // leads with index 5, the same preset the current-preset reply names.
  return {
      {Control::kPresetValueAddress, concat({int32le(Control::kPresetList), list})},
      {Control::kPresetValueAddress, concat({int32le(Control::kCurrentPreset), int32le(5)})},
      {Control::kPresetDataAddress, concat({int32le(5), zr::test::PresetBlockListBuilder::complete()})},
      {Control::kGlobalValueAddress, concat({int32le(Control::kEditedType), int32le(0)})},
      {Control::kUserIRListAddress, ir},
      {Control::kUserCloneListAddress, clone},
      {Control::kGlobalDataAddress, Bytes(51, 1)},
      {Control::kDrumDataAddress, Bytes(10, 1)},
      {Control::kGlobalEQAddress, eq},
  };
}

void BM_ParseAWholeLoad(benchmark::State& state) {
  qInstallMessageHandler(quiet);
  BenchInstance bench;
  // The test catalogue is loaded once, outside the timed loop.
  benchmark::DoNotOptimize(zr::test::loadCatalogue(*bench.instance, zr::test::catalogue()));
  ZrReplyParser& parser = bench.instance->singletons().get<ZrReplyParser>();
  const auto replies = loadReplies();
  for (auto _ : state) {
    // The same nine replies are parsed in their load order on every iteration.
    for (const auto& [address, payload] : replies) parser.analysisData(address, payload);
    // Runs what the parsing queued inside the iteration, so it is timed and does not accumulate.
    bench.clock.runPending();
  }
  qInstallMessageHandler(nullptr);
}
BENCHMARK(BM_ParseAWholeLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main without a QApplication, since nothing here creates widgets.
BENCHMARK_MAIN();
