#pragma once
// How code below the widgets (the data model's reply handling, waits that
// time out) opens and closes the window's dialogs. The dialogs toolkit
// installs the functions in each window's instance
// (instance.singletons().get<zr::DialogSeam>()); until it has, a call only
// writes a console line.
//
// A caller closes exactly the dialog it opened, by the id showLoading gave,
// never "the top one". Texts come translated.
//
// Threads: GUI thread of the owning instance only.

#include <QDebug>
#include <QString>

#include <cstdint>
#include <functional>

#include "runtime/AppLog.h"

namespace zr {

struct DialogSeam {
  using DialogId = std::uint64_t;  // 0: no dialog

  // The spinner with `text`; the id of the dialog shown.
  std::function<DialogId(const QString& text)> onShowLoading;
  // Closes that dialog if it is still open.
  std::function<void(DialogId dialog)> onDismiss;
  // A warning the user acknowledges (a warning toast or dialog).
  std::function<void(const QString& text)> onWarn;
  // The busy cover of commands that wait for the device: the window's page
  // dimmed under the spinner and `text`, below every dialog already open
  // (an open question stays answerable); what the user tries under it is
  // refused with a visible sign. The id of the cover shown.
  std::function<DialogId(const QString& text)> onShowCover;
  // The busy cover's sign that an input was refused: the cover shown
  // flashes, or, without one, a cover flashes once and goes.
  std::function<void()> onRefuse;
  // A question with "Continue" and "Cancel"; the dialog closes before either
  // runs. A close that is neither (its close button, Escape, the back key)
  // runs `onClose` when there is one, else counts as "Cancel". Returns the
  // dialog's id.
  std::function<DialogId(const QString& title, const QString& text, std::function<void()> onContinue,
                         std::function<void()> onCancel, std::function<void()> onClose)>
      onAsk;
  // A message that names something the user may want to keep (an address
  // that could not be opened): `text`, then `copyable` on a line of its own
  // that can be selected, and `copyButton`, which puts it on the clipboard
  // and says `copied`.
  struct Copyable {
    QString title;
    QString text;
    QString copyable;
    QString copyButton;
    QString copied;
  };
  std::function<void(const Copyable& notice)> onTellCopyable;

  DialogId showLoading(const QString& text) const {
    if (onShowLoading) return onShowLoading(text);
    qInfo().noquote() << QStringLiteral("[dialog] loading:") << text;
    return 0;
  }
  // Without a cover of its own the toolkit shows its spinner.
  DialogId showCover(const QString& text) const {
    if (onShowCover) return onShowCover(text);
    return showLoading(text);
  }
  void dismiss(DialogId dialog) const {
    if (dialog != 0 && onDismiss) onDismiss(dialog);
  }
  // Without a dialogs toolkit nobody can answer: the question counts as
  // cancelled, on the spot.
  DialogId ask(const QString& title, const QString& text, std::function<void()> onContinue,
               std::function<void()> onCancel, std::function<void()> onClose = {}) const {
    if (onAsk) return onAsk(title, text, std::move(onContinue), std::move(onCancel), std::move(onClose));
    qCWarning(zrLog).noquote() << QStringLiteral("[dialog] question without an answer:") << title << text;
    if (onCancel) onCancel();
    return 0;
  }
  void refuse() const {
    if (onRefuse) {
      onRefuse();
      return;
    }
    qInfo().noquote() << QStringLiteral("[dialog] an input was refused");
  }
  void tellCopyable(const Copyable& notice) const {
    if (onTellCopyable) {
      onTellCopyable(notice);
      return;
    }
    qCWarning(zrLog).noquote() << QStringLiteral("[dialog] notice:") << notice.text << notice.copyable;
  }
  void warn(const QString& text) const {
    if (onWarn) {
      onWarn(text);
      return;
    }
    qCWarning(zrLog).noquote() << QStringLiteral("[dialog] warning:") << text;
  }
};

}  // namespace zr
