/*
 * Builds one gallery window around its own instance, which keeps its folders and preferences in a
 * temporary directory and reads time from a virtual clock. A view puts content in through host or
 * showEmptyPage, lets time pass with run, and the window is then grabbed with render. Time moves
 * in 16 ms steps, each followed by Qt event processing; in real-time mode each step also sleeps.
 * The destructor deletes the hosted content before closing the instance.
 */
#include "GalleryStage.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QThread>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "runtime/ui/Navigator.h"

namespace {

// Size of one run step: run(40) advances the clock by 16, 16 and then 8 ms.
constexpr qint64 kStepMs = 16;

}  // namespace

GalleryStage::GalleryStage(bool realTime) : realTime_(realTime) {
  zr::InstanceConfig config;
  // The instance keeps a pointer to clock_; clock_ is declared before instance_, so it is built
  // first and destroyed last.
  config.clock = &clock_;
  // Nothing of the developer's own settings is read or written.
  config.folders = zr::Folders(dir_.filePath(QStringLiteral("support")), dir_.filePath(QStringLiteral("tmp")));
  config.preferencesFile = dir_.filePath(QStringLiteral("preferences.ini"));
  instance_ = std::make_unique<zr::Instance>(std::move(config));

  window_.resize(kWidth, kHeight);
  QPalette palette = window_.palette();
  palette.setColor(QPalette::Window, QColor(0xFF050505u));
  window_.setPalette(palette);
  window_.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&window_);
  layout->setContentsMargins(0, 0, 0, 0);
}

GalleryStage::~GalleryStage() {
  // The content first: its pages still use the instance while they go.
  delete content_;
  content_ = nullptr;
  instance_->close();
}

void GalleryStage::showEmptyPage() {
  auto* navigator = new zr::Navigator(new QWidget);
  zr::Navigator::install(*instance_, navigator);
  host(navigator);
}

void GalleryStage::host(QWidget* content) {
  content_ = content;
  window_.layout()->addWidget(content);
  window_.show();
  // Sized again after show, so the window has the fixed size of the main window whatever showing
  // did to it.
  window_.resize(kWidth, kHeight);
  QApplication::processEvents();
}

void GalleryStage::run(qint64 ms) {
  for (qint64 done = 0; done < ms; done += kStepMs) {
    const qint64 step = std::min(kStepMs, ms - done);
    // Only views whose device link answers from its own threads need the wall clock to move as
    // well.
    if (realTime_) QThread::msleep(static_cast<unsigned long>(step));
    clock_.advance(step);
    QApplication::processEvents();
  }
  // Runs whatever became due on the virtual clock in the last step, then handles the events that
  // this caused.
  clock_.runPending();
  QApplication::processEvents();
}

QImage GalleryStage::render() {
  QApplication::processEvents();
  return window_.grab().toImage();
}

// Looks up the language at each call, so a language switch during a view shows up in later calls.
QString tr(GalleryStage& stage, QStringView key) { return zrTr(stage.instance().locale().value(), key); }
