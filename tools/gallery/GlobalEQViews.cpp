// The Global EQ page's graph on its own (the curve, its labels and the
// filters' handles) and the whole Global EQ window, for the model a new
// window starts with, a model with a band switched off, and one whose curve
// leaves the graph.

#include <memory>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "model/ZrGlobalEQModel.h"
#include "multi_window/WindowKey.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"

namespace {

// The graph where the page puts it: under the page's top row, in a window of
// the page's width.
void showGraph(GalleryStage& stage, std::shared_ptr<ZrGlobalEQModel> model) {
  stage.keep(model);
  stage.showEmptyPage();
  QWidget* page = zr::Navigator::of(stage.instance()).routeAt(0)->content();
  auto* area = new ZrEQGraphArea(stage.instance(), [model]() -> ZrGlobalEQModel& { return *model; }, page);
  area->move(4, 10);
  area->show();
  stage.window().setFixedSize(680, area->height() + 20);
  stage.run(16);
}

// Bands that make a curve worth seeing.
std::shared_ptr<ZrGlobalEQModel> shapedModel() {
  auto model = std::make_shared<ZrGlobalEQModel>();
  model->globalEQSwitch = 1;
  model->globalEQLowCutFreq = 80;
  model->globalEQBand1Freq = 120;
  model->globalEQBand1Gain = 6;
  model->globalEQBand2Freq = 450;
  model->globalEQBand2Gain = -8;
  model->globalEQBand2Q = 2;
  model->globalEQBand3Freq = 2500;
  model->globalEQBand3Gain = 4;
  model->globalEQBand4Freq = 6000;
  model->globalEQBand4Gain = -12;
  model->globalEQBand4Q = 1.4;
  model->globalEQHighCutFreq = 12000;
  return model;
}

void atCreation(GalleryStage& stage) { showGraph(stage, std::make_shared<ZrGlobalEQModel>()); }

std::shared_ptr<ZrGlobalEQModel> bandOffModel();
std::shared_ptr<ZrGlobalEQModel> curveBreakModel();

void bandOff(GalleryStage& stage) { showGraph(stage, bandOffModel()); }

// Two bands at +20 dB around 1 kHz: the line stops where their sum passes
// the top of the graph and resumes beyond.
void curveBreak(GalleryStage& stage) { showGraph(stage, curveBreakModel()); }

// The window as the main window opens it, with its device.
void eqWindow(GalleryStage& stage, const ZrGlobalEQModel& model) {
  settingsWindow(stage, WindowKey::globalEQ, nlohmann::ordered_json(model.toJson()), QStringLiteral("en"), true);
}

std::shared_ptr<ZrGlobalEQModel> bandOffModel() {
  auto model = shapedModel();
  model->globalEQBand2Switch = 0;
  return model;
}

std::shared_ptr<ZrGlobalEQModel> curveBreakModel() {
  auto model = shapedModel();
  model->globalEQBand2Freq = 900;
  model->globalEQBand2Gain = 20;
  model->globalEQBand2Q = 1;
  model->globalEQBand3Freq = 1300;
  model->globalEQBand3Gain = 20;
  model->globalEQBand3Q = 1;
  return model;
}

}  // namespace

std::vector<GalleryView> globalEQViews() {
  return {
      {"settings-global-eq-graph", false, "", atCreation},
      {"settings-global-eq-graph-band-off", false, "", bandOff},
      {"settings-global-eq-graph-curve-break", false, "", curveBreak},
      {"settings-global-eq", false, "", [](GalleryStage& stage) { eqWindow(stage, ZrGlobalEQModel()); }},
      {"settings-global-eq-band-off", false, "", [](GalleryStage& stage) { eqWindow(stage, *bandOffModel()); }},
      {"settings-global-eq-curve-break", false, "", [](GalleryStage& stage) { eqWindow(stage, *curveBreakModel()); }},
  };
}
