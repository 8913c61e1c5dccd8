#pragma once
// The progress dialog of a long exchange: a title, a bar following an
// observable share (0 to 1) and a line following an observable message.
// It has no buttons and never closes itself: after it opens and after each
// change of the share, a task checks the share and, at 1 or more, calls
// onFinish (the caller closes the dialog there or through dismiss). A message
// change alone calls nothing, and a closed dialog calls nothing.
//
// The observables belong to the caller and may go before the dialog does.
//
// Threads: GUI thread only.

#include <functional>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"
#include "widgets/common/ui/DialogPanel.h"

namespace zr {
class Instance;
}

class LinearProgressBar;
class QLabel;

class LinearProgressDialog final : public DialogPanel {
  Q_OBJECT

 public:
  LinearProgressDialog(zr::Instance& instance, const QString& title, zr::Observable<double>& progress,
                       zr::Observable<QString>& message, std::function<void()> onFinish = {},
                       QWidget* parent = nullptr);

  double shownProgress() const;
  QString shownMessage() const;

 private:
  void scheduleFinishCheck();

  zr::Instance& instance_;
  std::function<void()> onFinish_;
  double progress_ = 0.0;
  LinearProgressBar* bar_ = nullptr;
  QLabel* message_ = nullptr;
  zr::Timer finishCheck_;
  zr::Subscription progressChanges_;
  zr::Subscription messageChanges_;
};
