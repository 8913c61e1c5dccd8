// The Global EQ graph on screen: a whole repaint of the graph picture, and
// one step of a handle drag (the model stored, the area or the whole page
// refreshed, the picture repainted), which must fit half a 60 Hz frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

#include "model/ZrGlobalEQModel.h"
#include "pages/settings/global_eq/ZrEQGraphArea.h"
#include "pages/settings/global_eq/ZrEQLineView.h"
#include "pages/settings/global_eq/ZrEQSettingBody.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"
#include "widgets/globalEQPainter/GlobalEQFilters.h"

namespace {

// An instance of its own, every filter on and shaped so that the curve
// breaks once.
struct Graph {
  Graph() {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
    model.globalEQBand1Gain = -6;
    model.globalEQBand2Freq = 1000;
    model.globalEQBand2Gain = 20;
    model.globalEQBand2Q = 4;
    model.globalEQBand3Freq = 1100;
    model.globalEQBand3Gain = 20;
    model.globalEQBand3Q = 4;
    area = std::make_unique<ZrEQGraphArea>(*instance, [this]() -> ZrGlobalEQModel& { return model; });
    area->setDevicePresent(true);  // no device: the moves send nothing anyway
    area->show();
    QApplication::processEvents();
  }
  ~Graph() {
    area.reset();
    instance->close();
  }

  QTemporaryDir dir;
  zr::VirtualClock clock;
  std::unique_ptr<zr::Instance> instance;
  ZrGlobalEQModel model;
  std::unique_ptr<ZrEQGraphArea> area;
};

void BM_GraphViewPaint(benchmark::State& state) {
  Graph graph;
  QImage image(673, 286, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    graph.area->lineView().render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_GraphViewPaint)->Unit(benchmark::kMillisecond);

// A band 4 handle dragged to and fro across the strip, one pointer step
// per iteration, painted each time as the screen would be.
void BM_DragStep(benchmark::State& state) {
  Graph graph;
  QImage image(graph.area->size(), QImage::Format_ARGB32_Premultiplied);
  double x = 0;
  double step = 7;
  for (auto _ : state) {
    x += step;
    if (x < 0 || x > 600) step = -step;
    graph.area->setGlobalEQValue(kEqBand4, {x, 60}, false);
    graph.area->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// The same step on the whole page: the handle's values stored, the table's
// sliders and the graph refreshed, the page painted.
void BM_PageDragStep(benchmark::State& state) {
  Graph graph;
  ZrEQSettingBody page(*graph.instance, ZrEQSettingBody::kWidth, ZrEQSettingBody::kHeight,
                       [&graph]() -> ZrGlobalEQModel& { return graph.model; });
  page.setDevicePresent(true);
  page.resize(680, 640);
  page.show();
  QApplication::processEvents();
  QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
  double x = 0;
  double step = 7;
  for (auto _ : state) {
    x += step;
    if (x < 0 || x > 600) step = -step;
    page.graph().setGlobalEQValue(kEqBand4, {x, 60}, false);
    page.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PageDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
