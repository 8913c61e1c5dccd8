/*
 * Fills the DialogSeam callbacks of one instance with the window's dialogs, so code without
 * widgets can open a spinner, a cover or a question and later close it by a number. A SeamRoutes
 * shared by every callback maps each number to a weak pointer to the route it opened. Showing adds
 * an entry, and dismissing takes the entry out and removes the route if it is still active. A
 * refusal pulses a cover already on show, or else a blank cover that a timer removes after one
 * pulse. A question's route reports its removal, so a close without an answer calls onClose (or
 * onCancel) on a later task.
 */
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"

#include <QPointer>

#include <map>
#include <memory>

#include "runtime/DialogSeam.h"
#include "runtime/Instance.h"
#include "runtime/TimerService.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/BusyCover.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"

namespace zr {

namespace {

// Numbers start at 1 and only grow, so an id is not handed out twice while the counter lasts.
struct SeamRoutes {
  DialogSeam::DialogId next = 1;
  std::map<DialogSeam::DialogId, QPointer<Route>> routes;
  // A cover shown for a refusal's sign alone, and when it goes.
  QPointer<Route> flash;
  Timer flashEnd;

  DialogSeam::DialogId add(Route* route) {
    // Entries whose route was deleted or is no longer active are pruned on each add; take() on a
    // pruned id returns null.
    std::erase_if(routes, [](const auto& entry) { return entry.second.isNull() || !entry.second->isActive(); });
    routes.emplace(next, QPointer<Route>(route));
    return next++;
  }
  // The route of `id`, forgotten; null when it has gone.
  Route* take(DialogSeam::DialogId id) {
    const auto it = routes.find(id);
    if (it == routes.end()) return nullptr;
    // data() is null when the route was already deleted; the entry is erased either way.
    Route* route = it->second.data();
    routes.erase(it);
    return route;
  }
};

}  // namespace

void installDialogSeam(Instance& instance) {
  // Held by every callback below, so the map lives as long as the seam keeps any of them.
  auto ids = std::make_shared<SeamRoutes>();
  DialogSeam& seam = instance.singletons().get<DialogSeam>();
  Instance* window = &instance;
  seam.onShowLoading = [window, ids](const QString& text) { return ids->add(DialogHelper::showLoading(*window, text)); };
  seam.onShowCover = [window, ids](const QString& text) { return ids->add(DialogHelper::showCover(*window, text)); };
  seam.onDismiss = [ids](DialogSeam::DialogId id) {
    // take() forgets the id before remove(), so a question's onRemoved hook finds no entry and
    // does not answer for a dialog its owner dismissed.
    if (Route* route = ids->take(id); route && route->isActive()) route->remove();
  };
  seam.onWarn = [window](const QString& text) { ExToast{text}.showWarningToast(*window); };
  seam.onTellCopyable = [window](const DialogSeam::Copyable& notice) { DialogHelper::showCopyable(*window, notice); };
  seam.onRefuse = [window, ids] {
    // The refusal goes to the first active route, in id order, whose content is a BusyCover; other
    // routes are passed over.
    for (const auto& [id, route] : ids->routes) {
      auto* cover = route && route->isActive() ? qobject_cast<BusyCover*>(route->content()) : nullptr;
      if (cover != nullptr) {
        cover->refuse();
        return;
      }
    }
    // No cover shows: one comes for its flash alone.
    if (!ids->flash || !ids->flash->isActive()) ids->flash = DialogHelper::showCover(*window, QString());
    if (auto* cover = qobject_cast<BusyCover*>(ids->flash->content())) cover->refuse();
    // The flash cover is removed kPulseMs after this refusal if it is still active then.
    ids->flashEnd = window->timers().oneShot(BusyCover::kPulseMs, [ids] {
      if (ids->flash && ids->flash->isActive()) ids->flash->remove();
    });
  };
  seam.onAsk = [window, ids](const QString& title, const QString& text, std::function<void()> onContinue,
                             std::function<void()> onCancel, std::function<void()> onClose) {
    // Set by either button and shared with the removal hook, so an answered dialog calls nothing
    // more when it goes.
    auto decided = std::make_shared<bool>(false);
    auto cancel = std::make_shared<std::function<void()>>(std::move(onCancel));
    // With no onClose, a close without an answer calls a copy of onCancel, so both paths reach the
    // same callback.
    auto closed = std::make_shared<std::function<void()>>(onClose ? std::move(onClose) : *cancel);
    WarningDialogOptions options;
    options.onCancel = [decided, cancel] {
      *decided = true;
      if (*cancel) (*cancel)();
    };
    Route* route = DialogHelper::showWarningDialog(
        *window, text,
        [decided, onContinue = std::move(onContinue)] {
          *decided = true;
          if (onContinue) onContinue();
        },
        title, std::move(options));
    const DialogSeam::DialogId id = ids->add(route);
    route->setOnRemoved([window, ids, id, decided, closed] {
      // Closed by its owner (dismiss): nobody waits for an answer.
      if (ids->routes.find(id) == ids->routes.end()) return;
      // Posted rather than called, so the close callback runs on a later turn and not inside the
      // route's removal.
      window->tasks().post([decided, closed] {
        if (!*decided && *closed) (*closed)();
      });
    });
    return id;
  };
}

}  // namespace zr
