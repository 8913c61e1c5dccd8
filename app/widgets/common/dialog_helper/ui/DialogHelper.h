#pragma once
// Where the application opens its modal dialogs: the spinner of a long step,
// the busy cover of commands that wait, the warning with its confirm (and optional cancel) button, the progress
// dialog fed by observables and the one-button prompt.
//
// Every call names the window's instance and opens on that window's
// navigator (Navigator::of(instance)), so a settings window's dialog opens
// on its own window. Each returns the route it pushed: an owner that must
// close exactly its own dialog keeps it in a QPointer (the route is deleted
// after it closes) and calls Route::remove(). dismiss() closes the dialogs
// above the home page and stops at the first named route.
//
// Texts handed in are shown as given: callers translate them.
//
// Threads: GUI thread only (the instance's loop).

#include <QString>

#include <functional>
#include <optional>

#include "runtime/DialogSeam.h"
#include "runtime/Observable.h"

namespace zr {
class Instance;
class Route;
}  // namespace zr

struct WarningDialogOptions {
  // Shown untranslated; "Continue" (translated) when absent.
  std::optional<QString> confirmTitle = std::nullopt;
  // A "Cancel" button is there only with a callback.
  std::function<void()> onCancel = {};
  // What the question acts on, shown as given on a line of its own under
  // the question's text.
  std::optional<QString> subject = std::nullopt;
  // The subject can be selected with the mouse or keyboard (to copy it).
  bool subjectSelectable = false;
  // Runs, in a later task, when the dialog closed without an answer (its
  // close cross, or its owner's removal): the route's removal hook is then
  // the dialog's own.
  std::function<void()> onClose = {};
};

class DialogHelper {
 public:
  DialogHelper() = delete;

  // The spinner with `text` below it; neither a tap nor Escape closes it.
  static zr::Route* showLoading(zr::Instance& instance, const QString& text = {});

  // The busy cover (BusyCover) with `text`: the window dimmed directly
  // above its page, under every route already open, so an open question
  // stays on top and answerable; routes opened later go above it. Only code
  // closes it.
  static zr::Route* showCover(zr::Instance& instance, const QString& text);

  // Pops routes until the first route or a route named other than "/";
  // unnamed routes go.
  static void dismiss(zr::Instance& instance);

  // Returns at once; the choice arrives only through the callbacks. A tap
  // outside does not close it; Escape closes it as its close icon does,
  // calling neither. Return and Enter confirm a dialog without Cancel and do
  // nothing in one with it.
  static zr::Route* showWarningDialog(zr::Instance& instance, const QString& content, std::function<void()> onConfirm,
                                     const QString& title, WarningDialogOptions options = {});

  // The warning of a notice naming something to keep (an address that
  // could not be opened): its copyable text as the selectable subject, and
  // one button that puts it on the clipboard, closes and says it did.
  static zr::Route* showCopyable(zr::Instance& instance, const zr::DialogSeam::Copyable& notice);

  // Neither a tap nor Escape closes it; onFinish runs (in a later task) when
  // the share is 1 or more after the dialog opened or the share changed.
  static zr::Route* linearProgressDialog(zr::Instance& instance, zr::Observable<double>& progress,
                                         zr::Observable<QString>& message, const QString& title,
                                         std::function<void()> onFinish = {});

  // A tap outside, the close cross and Escape close it without onOk; Return
  // and Enter press OK.
  static zr::Route* textPromptDialog(zr::Instance& instance, std::function<void()> onOk, const QString& message,
                                     const QString& title);
};
