#pragma once
// The model editor's controller: the selected module's type and model, the
// row of that model in the shown list and the classification filter. The
// chain editor's controller writes them at every selection and rebuild;
// the editor's page reads them and rebuilds when told.
//
// One per main window, registered with the page controllers when a device
// starts connecting and removed (onClose) when it has gone. No widget.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <functional>

#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class ZrAlgorithmController {
 public:
  static constexpr const char* kAllClassify = "All";

  explicit ZrAlgorithmController(zr::Instance& instance);
  ~ZrAlgorithmController();
  ZrAlgorithmController(const ZrAlgorithmController&) = delete;
  ZrAlgorithmController& operator=(const ZrAlgorithmController&) = delete;

  void onClose();

  int listIndex = 0;
  QString classify = QString::fromLatin1(kAllClassify);
  int moduleId = 0;
  int algId = -1;
  // The slot whose model the user picked from the list shown: the chain's
  // rebuilds that select that slot again keep the classification (while it
  // holds the slot's model), so the pick stays in view. -1: none, and a
  // selection shows "All".
  int pickedSlot = -1;

  // listIndex := row; listeners hear of it when the row is above -1.
  void selectItem(int row);
  void selectedClassic(const QString& name);

  // Tells the listeners to rebuild (the model list and the parameters).
  void update();
  [[nodiscard]] zr::Subscription onUpdate(std::function<void()> listener);

  // Whether a device notice rebuilds the editor.
  static bool rebuildsOn(int64_t cmd);

 private:
  zr::Subscription myEventSubscription;
  zr::ListenerList<std::function<void()>> listeners_;
};
