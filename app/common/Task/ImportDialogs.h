#pragma once
// How the import tasks, below the widgets, reach the window's dialogs: its
// routes by id, the warning dialog and the success toast. The widgets layer
// installs the functions in each window's instance (installImportDialogs);
// until it has, a call only writes a console line and no dialog exists.
//
// A task closes exactly the dialogs it knows by id, never "the top ones";
// an id whose dialog is already gone is skipped.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zr {
class Instance;

struct ImportWarning {
  QString content;
  QString title;
  // Shown as given; the dialog's own default when absent.
  std::optional<QString> confirmTitle;
  std::function<void()> onConfirm;
  // A Cancel button only with a callback.
  std::function<void()> onCancel;
  // The dialog was closed by its close icon or the system back.
  std::function<void()> onDismissed;
};

struct ImportDialogs {
  using DialogId = std::uint64_t;  // 0: no dialog

  // The ids of the `count` topmost dialogs above the home page, topmost first.
  std::function<std::vector<DialogId>(int count)> onTopDialogs;
  // Closes that dialog if it is still open; none of its callbacks run.
  std::function<void(DialogId dialog)> onClose;
  std::function<DialogId(ImportWarning warning)> onWarn;
  std::function<void(const QString& text)> onSuccessToast;

  static ImportDialogs& of(Instance& instance);

  std::vector<DialogId> topDialogs(int count) const;
  void close(DialogId dialog) const;
  DialogId warn(ImportWarning warning) const;
  void successToast(const QString& text) const;
};

}  // namespace zr
