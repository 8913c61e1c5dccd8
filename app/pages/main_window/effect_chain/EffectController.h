#pragma once
// The signal-chain editor's controller: the chain of the device's current
// preset as Effects, the selected module, the clipboard of copy and paste,
// and whether a chain module is being dragged. Every edit goes to the device
// at once; the list also changes locally where the device's push follows
// later (add, insert, replace, delete), and the push rebuilds it.
//
// The selection is kept by slot id (`currentSlotId`): the data model's
// parameter commands ask the selection provider this controller installs,
// which answers the chain position that holds that slot now, so that a
// local insert or delete never points them at another module.
//
// A module the user placed (add, insert, replace) takes its values from the
// device: once the device's chain push for it has come, the current preset
// is read once more, and the answer keeps the selection.
//
// One per main window, registered with the page controllers when a device
// starts connecting and removed (onClose) when it has gone. No widget: the
// views listen with onUpdate.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pages/main_window/effect_chain/Effect.h"
#include "runtime/Future.h"
#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class ZrAlgorithmController;
class ZrModelPresetControl;

class EffectController {
 public:
  static constexpr int kMaxModules = 12;

  explicit EffectController(zr::Instance& instance);
  ~EffectController();
  EffectController(const EffectController&) = delete;
  EffectController& operator=(const EffectController&) = delete;

  // The registry's close hook: the notice subscription ends, pending pastes
  // and the re-read are cancelled, the selection provider goes.
  void onClose();

  std::vector<std::shared_ptr<Effect>> effects;
  int currentSlotId = -1;
  std::shared_ptr<Effect> copiedEffect;
  std::optional<std::vector<double>> copiedParams;
  bool isDragging = false;

  int currentIndex() const { return currentIndex_; }
  // Selects position i: the slot it holds is remembered and the model
  // editor follows (classification back to "All").
  void setCurrentIndex(int i);

  void renderEffect();
  std::shared_ptr<Effect> getCurrentEffect() const;
  bool addEffect(const std::shared_ptr<Effect>& effect);
  bool insertEffect(const std::shared_ptr<Effect>& effect, int position);
  bool coverEffect(const std::shared_ptr<Effect>& effect, int position);
  void moveTo(int from, int to);
  bool removeEffect(const std::shared_ptr<Effect>& effect);
  void switchEffect(const std::shared_ptr<Effect>& effect);
  void copyEffect(const std::shared_ptr<Effect>& effect);
  // True once the device confirmed the paste; false at once when refused
  // locally or not sent, and after 5 s without the confirmation (with the
  // time-out toast).
  zr::Future<bool> pasteInsertEffect(int position);
  zr::Future<bool> pasteCoverEffect(int position);
  void resertIndex();
  void setDrag(bool dragging);

  // A new module of type `type` (index -1, on, named after the first model
  // of its category).
  std::shared_ptr<Effect> newEffect(const QString& type, int index = -1) const;

  // Rebuilds the views.
  void update();
  [[nodiscard]] zr::Subscription onUpdate(std::function<void()> listener);
  // Runs when the controller closes (the device has gone): views let it go.
  [[nodiscard]] zr::Subscription onClosing(std::function<void()> listener);

  // Whether a re-read of the current preset is pending or awaited.
  bool isRereadPending() const { return placedAwaitingPush_ || rereadDue_; }

 private:
  ZrModelPresetControl& model() const;
  ZrAlgorithmController* algorithmController() const;
  void onNotice(int64_t cmd);
  void overload();
  // The category index and first fxid of `type`, when the catalogue has both.
  std::optional<std::pair<int, int>> categoryOf(const QString& type) const;
  bool sendPlaced(const QString& type, int oldPosition, int newPosition);
  zr::Future<bool> paste(int oldPosition, int newPosition);
  void rereadAfterPush();
  void warn(const char* key);
  void toast(const char* key, int type);

  zr::Instance& instance_;
  int currentIndex_ = -1;
  zr::Subscription myEventSubscription;
  zr::ListenerList<std::function<void()>> listeners_;
  zr::ListenerList<std::function<void()>> closeListeners_;
  std::vector<zr::Future<zr::Done>> pastes_;
  // A module was placed; its chain push has not come yet.
  bool placedAwaitingPush_ = false;
  zr::Future<zr::Done> reread_;
  // The next preset read answers the re-read.
  bool rereadDue_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
