#pragma once
// One window of the gallery: a top-level widget of the main window's size,
// its own instance on a virtual clock (so that an animation can be caught at
// a chosen moment), and the content a view puts into it.
//
// Threads: GUI thread only.

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"

class GalleryStage {
 public:
  static constexpr int kWidth = 1400;
  static constexpr int kHeight = 740;

  // `realTime`: time also passes on the wall clock while the stage runs, for
  // views whose device link answers from its own threads.
  explicit GalleryStage(bool realTime);
  ~GalleryStage();

  zr::Instance& instance() { return *instance_; }
  QWidget& window() { return window_; }

  // An empty dark page under a navigator, as the main window shows it
  // between views; dialogs and toasts open on it.
  void showEmptyPage();
  // `content` fills the window (owned by it).
  void host(QWidget* content);
  // Keeps `object` alive as long as the stage (observables a dialog shows).
  void keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

  // Lets `ms` of time pass, running timers and Qt events on the way.
  void run(qint64 ms);

  QImage render();

 private:
  QTemporaryDir dir_;
  zr::VirtualClock clock_;
  std::unique_ptr<zr::Instance> instance_;
  QWidget window_;
  QWidget* content_ = nullptr;
  std::vector<std::shared_ptr<void>> kept_;
  bool realTime_;
};

// `key` in the stage instance's language.
QString tr(GalleryStage& stage, QStringView key);
