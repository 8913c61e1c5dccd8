// The chain editor and the model editor on Qt's offscreen platform with a
// full chain of 12 modules, 40 models per module type and 16 parameters per
// model: the update after the device confirmed a parameter value (the
// editor's controls take the new values and repaint). It must fit a 60 Hz
// frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>

#include "BenchWindow.h"
#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/MainWindowControllers.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"

namespace {

using zr::test::Json;

constexpr int kModels = 40;
constexpr int kControls = 16;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Every module type with 40 models of 16 sliders; the first model of type
// c has the fxid the preset builder gives slot c.
Json wideCatalogue() {
  Json categories = Json::array();
  for (int c = 0; c < ZrModelManagerCenter::kModuleCount; ++c) {
    Json algorithms = Json::array();
    for (int a = 0; a < kModels; ++a) {
      Json knobs = Json::array();
      for (int k = 0; k < kControls; ++k) knobs.push_back(zr::test::knobJson("P" + std::to_string(k), k, 0, 100, 50, 0));
      const int fxid = a == 0 ? 0x100 + c : 0x1000 + c * 100 + a;
      algorithms.push_back(zr::test::algorithmJson("Model " + std::to_string(a), fxid, a % 2 ? "Odd" : "Even", knobs));
    }
    categories.push_back(zr::test::categoryJson(effectTypeKey(effectTypeName(c)).toUpper().toStdString(), c, algorithms));
  }
  return Json{{"Modules", categories}};
}

struct Editors : BenchWindow {
  Editors() {
    zr::test::loadCatalogue(*instance, wideCatalogue());
    auto& model = instance->singletons().get<ZrModelPresetControl>();
    ZrModelPreset::read(*instance, zr::test::PresetBlockListBuilder::complete(), 0, true);
    if (model.currentPreset) (*model.currentPreset->slot.effectSlotSequence)[11] = 11;
    supplyMainWindowControllers(*instance);
    lazyPutGetxController(*instance);
    page = new QWidget(home);
    auto* column = new QVBoxLayout(page);
    chain = new ZrEffectChainWidget(*instance, page);
    chain->setFixedHeight(250);
    column->addWidget(chain);
    editor = new ZrAlgorithmModelEdit(*instance, page);
    column->addWidget(editor, 1);
    navigator->resize(1100, 740);
    page->resize(1080, 700);
    navigator->show();
    QApplication::processEvents();
  }

  QWidget* page = nullptr;
  ZrEffectChainWidget* chain = nullptr;
  ZrAlgorithmModelEdit* editor = nullptr;
};

void BM_ParameterConfirmation(benchmark::State& state) {
  qInstallMessageHandler(quiet);
  Editors editors;
  auto& model = editors.instance->singletons().get<ZrModelPresetControl>();
  const size_t modules = editors.instance->controllers().find<EffectController>().effects.size();
  const size_t controls = editors.editor->parameterControls().size();
  double value = 0;
  for (auto _ : state) {
    value = value >= 99 ? 0 : value + 1;
    model.setParameterValue(0, 3, value);
    editors.instance->eventBus().fire(ZrMessageNoticeEvent(ZrModelPresetControl::kParameterValue));
    editors.clock.runPending();
    editors.editor->repaint();
  }
  state.counters["modules"] = static_cast<double>(modules);
  state.counters["controls"] = static_cast<double>(controls);
  qInstallMessageHandler(nullptr);
}
BENCHMARK(BM_ParameterConfirmation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
