/*
 * Holds the model editor's selection state and turns changes into rebuild requests. Device notices
 * whose command rebuildsOn accepts, a row pick above -1 and a classification pick all end in
 * update, which runs every listener added through onUpdate. The event-bus subscription made in the
 * constructor stays live until onClose cancels it.
 */
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmController.h"

#include "common/EventBus/ZrEvents.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

ZrAlgorithmController::ZrAlgorithmController(zr::Instance& instance) {
  // The handler captures this, so onClose has to cancel the subscription before the controller
  // goes away.
  myEventSubscription = instance.eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& notice) {
    if (rebuildsOn(notice.cmd)) update();
  });
}

ZrAlgorithmController::~ZrAlgorithmController() = default;

void ZrAlgorithmController::onClose() { myEventSubscription.cancel(); }

bool ZrAlgorithmController::rebuildsOn(int64_t cmd) {
  using C = ZrModelPresetControl;
  switch (cmd) {
    case C::kParameterValue:
    case C::kParameterTriple:
    case C::kParameterTriple2:
    case C::kUserIRListAddress:
    case C::kUserIRRenameAddress:
    case C::kUserCloneListAddress:
    case C::kUserCloneRenameAddress:
      return true;
    default:
      return false;
  }
}

void ZrAlgorithmController::selectItem(int row) {
  listIndex = row;
  // Row -1 only records that no row is chosen and does not trigger a rebuild.
  if (row > -1) update();
}

void ZrAlgorithmController::selectedClassic(const QString& name) {
  classify = name;
  // A new filter clears the picked slot, so later chain rebuilds stop keeping this classification
  // for that slot.
  pickedSlot = -1;
  update();
}

void ZrAlgorithmController::update() {
  listeners_.forEach([](const std::function<void()>& listener) { listener(); });
}

zr::Subscription ZrAlgorithmController::onUpdate(std::function<void()> listener) {
  return listeners_.add(std::move(listener));
}
