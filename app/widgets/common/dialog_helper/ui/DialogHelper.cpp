/*
 * Opens the application's dialogs as routes on the navigator of the instance named in each call,
 * and returns each route to the caller. modal() builds the route options that differ between
 * kinds: the barrier colour, whether a tap on it closes the route, and whether the route refuses
 * back. showWarningDialog wraps the answer callbacks around a shared flag when onClose is given.
 * The route's removal hook then runs onClose in a later task only when no answer ran.
 */
#include "widgets/common/dialog_helper/ui/DialogHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <memory>

#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "widgets/common/dialog_helper/ui/BusyCover.h"
#include "widgets/common/dialog_helper/ui/LinearProgressDialog.h"
#include "widgets/common/dialog_helper/ui/LoadingDialog.h"
#include "widgets/common/dialog_helper/ui/PromptDialog.h"
#include "widgets/common/dialog_helper/ui/WarningDialog.h"
#include "widgets/common/toasat/ui/Toast.h"

// The dialogs' pictures are compiled into the library; a static build must
// ask for them explicitly (outside any namespace).
static void initDialogResources() { Q_INIT_RESOURCE(dialog_helper); }

namespace {

// Black at half alpha, dimming the window under the dialogs.
const QColor kDimmedBarrier(0, 0, 0, 128);

// `dismissible` lets a tap on the barrier close the route. `refusesBack` is passed on as given.
zr::RouteOptions modal(QColor barrier, bool dismissible, bool refusesBack) {
  zr::RouteOptions options;
  options.barrierColor = barrier;
  options.barrierDismissible = dismissible;
  options.refusesBack = refusesBack;
  return options;
}

}  // namespace

zr::Route* DialogHelper::showLoading(zr::Instance& instance, const QString& text) {
  zr::Navigator& navigator = zr::Navigator::of(instance);
  // A transparent barrier, so the window is not dimmed under the spinner.
  return navigator.push(new LoadingDialog(instance, text), modal(Qt::transparent, false, true));
}

zr::Route* DialogHelper::showCover(zr::Instance& instance, const QString& text) {
  zr::RouteOptions options = modal(kDimmedBarrier, false, true);
  options.placement = zr::RouteOptions::Placement::Fill;
  // Inserted at index 1, directly above the first route (the home page). Routes already open stay
  // above the cover, and Fill lets it span the window.
  return zr::Navigator::of(instance).insert(1, new BusyCover(instance, text), std::move(options));
}

void DialogHelper::dismiss(zr::Instance& instance) {
  // The predicate stops the popping at a route with a name other than "/". Unnamed routes and
  // routes named "/" are popped.
  zr::Navigator::of(instance).popUntil(
      [](const zr::Route& route) { return !route.name().isEmpty() && route.name() != QLatin1String("/"); });
}

zr::Route* DialogHelper::showWarningDialog(zr::Instance& instance, const QString& content,
                                           std::function<void()> onConfirm, const QString& title,
                                           WarningDialogOptions options) {
  initDialogResources();
  zr::Navigator& navigator = zr::Navigator::of(instance);
  // Shared by the wrapped callbacks and the removal hook. It stays null when there is no onClose.
  std::shared_ptr<bool> answered;
  if (options.onClose) {
    // The dialog closes before it runs an answer: whether one ran is known
    // only in a later task.
    answered = std::make_shared<bool>(false);
    // Confirm is wrapped even when it is empty, so a confirm press still counts as an answer.
    onConfirm = [answered, confirm = std::move(onConfirm)] {
      *answered = true;
      if (confirm) confirm();
    };
    if (options.onCancel) {
      // Cancel is wrapped only when given, so a dialog without a cancel callback still gets no
      // Cancel button.
      options.onCancel = [answered, cancel = std::move(options.onCancel)] {
        *answered = true;
        cancel();
      };
    }
  }
  auto* dialog = new WarningDialog(instance, title, content, std::move(onConfirm), std::move(options.onCancel),
                                   std::move(options.confirmTitle), std::move(options.subject));
  // The subject label is looked up by object name and made selectable only when it exists and the
  // options ask for it.
  if (auto* subject = dialog->findChild<QLabel*>(QStringLiteral("subject")); subject && options.subjectSelectable) {
    subject->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  zr::Route* route = navigator.push(dialog, modal(kDimmedBarrier, false, false));
  if (options.onClose) {
    // For example, on confirm the route is removed and this task is queued. The confirm then sets
    // `answered`, and by the time the task runs it skips onClose.
    route->setOnRemoved([window = &instance, answered, onClose = std::move(options.onClose)] {
      window->tasks().post([answered, onClose] {
        if (!*answered) onClose();
      });
    });
  }
  return route;
}

zr::Route* DialogHelper::showCopyable(zr::Instance& instance, const zr::DialogSeam::Copyable& notice) {
  zr::Instance* window = &instance;
  return showWarningDialog(
      instance, notice.text,
      [window, copyable = notice.copyable, copied = notice.copied] {
        QGuiApplication::clipboard()->setText(copyable);
        ExToast{copied}.showToast(*window);
      },
      notice.title, {.confirmTitle = notice.copyButton, .subject = notice.copyable, .subjectSelectable = true});
}

zr::Route* DialogHelper::linearProgressDialog(zr::Instance& instance, zr::Observable<double>& progress,
                                              zr::Observable<QString>& message, const QString& title,
                                              std::function<void()> onFinish) {
  zr::Navigator& navigator = zr::Navigator::of(instance);
  auto* dialog = new LinearProgressDialog(instance, title, progress, message, std::move(onFinish));
  // Not closed by a tap, and refuses back.
  return navigator.push(dialog, modal(kDimmedBarrier, false, true));
}

zr::Route* DialogHelper::textPromptDialog(zr::Instance& instance, std::function<void()> onOk, const QString& message,
                                          const QString& title) {
  initDialogResources();
  zr::Navigator& navigator = zr::Navigator::of(instance);
  // The only kind here that a tap on the barrier closes.
  return navigator.push(new PromptDialog(instance, title, message, std::move(onOk)), modal(kDimmedBarrier, true, false));
}
