#include "common/Task/ui/ImportDialogsUi.h"

#include <QPointer>

#include <map>
#include <memory>

#include "common/Task/ImportDialogs.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"

namespace zr {

namespace {

// Ids of the window's routes, handed out once per route and forgotten when
// the route goes.
struct RouteIds {
  ImportDialogs::DialogId next = 1;
  std::map<ImportDialogs::DialogId, QPointer<Route>> routes;
  // Routes whose close the owner asked for: their dismissal hook stays quiet.
  std::map<const Route*, bool> closingByOwner;

  ImportDialogs::DialogId idOf(Route* route) {
    for (auto it = routes.begin(); it != routes.end();) {
      if (it->second.isNull()) {
        it = routes.erase(it);
      } else if (it->second == route) {
        return it->first;
      } else {
        ++it;
      }
    }
    const ImportDialogs::DialogId id = next++;
    routes.emplace(id, QPointer<Route>(route));
    return id;
  }

  Route* find(ImportDialogs::DialogId id) const {
    const auto it = routes.find(id);
    return it == routes.end() ? nullptr : it->second.data();
  }
};

}  // namespace

void installImportDialogs(Instance& instance) {
  auto ids = std::make_shared<RouteIds>();
  ImportDialogs& dialogs = ImportDialogs::of(instance);
  Instance* window = &instance;

  dialogs.onTopDialogs = [window, ids](int count) {
    std::vector<ImportDialogs::DialogId> top;
    Navigator& navigator = Navigator::of(*window);
    for (int i = navigator.routeCount() - 1; i > 0 && static_cast<int>(top.size()) < count; --i) {
      top.push_back(ids->idOf(navigator.routeAt(i)));
    }
    return top;
  };
  dialogs.onClose = [window, ids](ImportDialogs::DialogId id) {
    Route* route = ids->find(id);
    if (route == nullptr || !route->isActive()) return;
    ids->closingByOwner[route] = true;
    Navigator::of(*window).removeRoute(route);
  };
  dialogs.onWarn = [window, ids](ImportWarning warning) {
    // Confirm and Cancel close the dialog first and call back at once; a
    // close that is neither (the close icon, the system back) is told on a
    // later turn, once no button's callback can follow.
    auto decided = std::make_shared<bool>(false);
    auto confirm = [decided, onConfirm = std::move(warning.onConfirm)] {
      *decided = true;
      if (onConfirm) onConfirm();
    };
    WarningDialogOptions options{.confirmTitle = std::move(warning.confirmTitle)};
    if (warning.onCancel) {
      options.onCancel = [decided, onCancel = std::move(warning.onCancel)] {
        *decided = true;
        onCancel();
      };
    }
    Route* route = DialogHelper::showWarningDialog(*window, warning.content, confirm, warning.title, std::move(options));
    const ImportDialogs::DialogId id = ids->idOf(route);
    route->setOnRemoved([window, ids, route, decided, onDismissed = std::move(warning.onDismissed)] {
      const bool byOwner = ids->closingByOwner.erase(route) > 0;
      if (byOwner || !onDismissed) return;
      window->tasks().post([decided, onDismissed] {
        if (!*decided) onDismissed();
      });
    });
    return id;
  };
  dialogs.onSuccessToast = [window](const QString& text) { ExToast{text}.showToast(*window); };
}

}  // namespace zr
