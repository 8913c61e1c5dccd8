// The preset librarian on Qt's offscreen platform with 240 presets: the
// whole list laid out and painted, one search keystroke, one wheel step and
// the rebuild when the device's preset data arrives. Each must fit a 60 Hz
// frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <memory>

#include "BenchWindow.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/MainWindowControllers.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace {

// Preset i takes kStyles[i % 4]: preset 5 gets "Metal", preset 7 gets "-".
const QStringList kStyles = {"Rock", "Metal", "Pop", "-"};

// An instance of its own with the page controllers registered and the
// device's 240 presets in its data model, as after a connection.
struct Librarian : BenchWindow {
  Librarian() {
    supplyMainWindowControllers(*instance);
    lazyPutGetxController(*instance);
    auto& model = instance->singletons().get<ZrModelPresetControl>();
    for (int i = 0; i < ZrModelPresetControl::kPresetCount; ++i) {
      // Names are 1-based and zero-padded to three digits: i = 0 gives "Preset 001", i = 239 gives
      // "Preset 240".
      model.presetList.push_back({QStringLiteral("Preset %1").arg(i + 1, 3, 10, QLatin1Char('0')), i, kStyles[i % 4]});
    }
  }
  // Each call builds a fresh panel, destroying any earlier one. processEvents lets layout and
  // pending events settle before anything is painted.
  void show() {
    panel = std::make_unique<ZrPresetListWidget>(*instance);
    panel->resize(280, 650);
    panel->show();
    QApplication::processEvents();
  }

  QImage& paint() {
    panel->render(&image);
    return image;
  }

  // Goes before the window closes.
  std::unique_ptr<ZrPresetListWidget> panel;
  // Sized to match the panel's 280×650 resize.
  QImage image{280, 650, QImage::Format_ARGB32_Premultiplied};
};

void BM_WholeListLaidOutAndPainted(benchmark::State& state) {
  Librarian librarian;
  for (auto _ : state) {
    librarian.show();
    benchmark::DoNotOptimize(librarian.paint());
    // Destroying the panel inside the loop times its teardown as well. It also makes the next show
    // start from nothing.
    librarian.panel.reset();
  }
}
BENCHMARK(BM_WholeListLaidOutAndPainted)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  Librarian librarian;
  librarian.show();
  ZrTextField* search = librarian.panel->searchField();
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    // Alternating adds and removes one character, so the text changes on every iteration and the
    // filter has to run again.
    search->setText(longer ? QStringLiteral("Preset 1") : QStringLiteral("Preset "));
    QApplication::processEvents();
    benchmark::DoNotOptimize(librarian.paint());
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_WheelStep(benchmark::State& state) {
  Librarian librarian;
  librarian.show();
  QWidget* viewport = librarian.panel->listView()->viewport();
  bool down = false;
  for (auto _ : state) {
    down = !down;
    // An angle delta of 120 is one wheel notch. The direction flips each iteration, so the list
    // moves to and fro and never stalls at an end.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, down ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QApplication::processEvents();
    benchmark::DoNotOptimize(librarian.paint());
  }
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond);

void BM_RebuildOnPresetData(benchmark::State& state) {
  Librarian librarian;
  librarian.show();
  for (auto _ : state) {
    // Announces the preset data as a parsed device reply would.
    librarian.instance->eventBus().fire(ZrMessageNoticeEvent(ZrModelPresetControl::kPresetDataAddress));
    // Moves the virtual clock by zero, so work already due runs before Qt's events are processed.
    librarian.clock.advance(0);
    QApplication::processEvents();
    benchmark::DoNotOptimize(librarian.paint());
  }
}
BENCHMARK(BM_RebuildOnPresetData)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Forces the offscreen platform even if QT_QPA_PLATFORM is already set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
