#pragma once
// The confirmation dialog with a warning icon: a title bar with a close icon,
// the content beside the icon (and under it, when given, a line naming what
// the question acts on), and a button row (Cancel when the caller
// gave onCancel, then the confirm button). Cancel and confirm close the
// dialog first and then call back; the close icon only closes it, and
// Escape presses the close icon. Return and Enter press the confirm button
// of a dialog without Cancel (an "OK"), and nothing where there is a choice
// to make.
//
// The caller translates title and content; the confirm title is shown as
// given (the default "Continue" and "Cancel" are translated here).
//
// Threads: GUI thread only.

#include <functional>
#include <optional>

#include "widgets/common/ui/DialogPanel.h"

namespace zr {
class Instance;
}

class WarningDialog final : public DialogPanel {
  Q_OBJECT

 public:
  static constexpr const char* kCloseImage = "assets/image/common/btn_close.png";
  static constexpr const char* kWarningImage = "assets/image/common/pop_icon_warnings.png";

  WarningDialog(zr::Instance& instance, const QString& title, const QString& content, std::function<void()> onConfirm,
                std::function<void()> onCancel = {}, std::optional<QString> confirmTitle = std::nullopt,
                std::optional<QString> subject = std::nullopt, QWidget* parent = nullptr);

 private:
  QWidget* buildTitleBar(zr::Instance& instance, const QString& title);
  QWidget* buildBody(zr::Instance& instance, const QString& content, const std::optional<QString>& confirmTitle,
                     const std::optional<QString>& subject);
  void closeThen(const std::function<void()>& callback);

  std::function<void()> onConfirm_;
  std::function<void()> onCancel_;
};
