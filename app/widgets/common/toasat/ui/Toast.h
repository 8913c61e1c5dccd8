#pragma once
// Toasts: a short notice near the bottom of a window, an icon and one line of
// text in a dark rounded bar that fades and rises in, then fades and sinks
// out, and is gone after kShowMs. At most one toast per window: a new one
// replaces the one on screen at once, and the old one's timer no longer
// removes anything.
//
// The bar is an overlay entry of the window's navigator, above every route,
// and lets the mouse through. Its width is the message's, up to 85 % of the
// window plus 16 pixels when the toast opens; a longer message is cut at its
// end with an ellipsis. The text is shown as given: callers translate it.
//
// The toast on screen and its removal timer are the window's own
// (per-instance singletons), never process-wide.
//
// Threads: GUI thread only (the instance's loop).

#include <QString>

#include "runtime/TimerService.h"
#include "runtime/ui/Navigator.h"

namespace zr {
class Instance;
}

class ToastWidget;

enum class ToastMessageType { success = 0, delete_ = 1, warning = 2 };

class Toast {
 public:
  static constexpr qint64 kShowMs = 2000;
  static constexpr const char* kSuccessIcon = "assets/image/common/notice bar_icon_success.png";
  static constexpr const char* kDeleteIcon = "assets/image/common/dropdown_icon_delete.png";
  static constexpr const char* kWarningIcon = "assets/image/common/notice bar_icon_notification.png";

  static constexpr const char* kTypeProperty = "toastType";

  Toast() = delete;

  static void showToast(zr::Instance& instance, const QString& message, ToastMessageType type);

  // The toast on the window now, or null.
  static ToastWidget* current(zr::Instance& instance);
  // What kind of toast `toast` is (as shown by showToast).
  static ToastMessageType typeOf(const ToastWidget& toast);

  static const char* iconOf(ToastMessageType type);
};

// The message-first forms: ExToast{text}.showWarningToast(instance).
struct ExToast {
  QString text;

  void showToast(zr::Instance& instance) const { Toast::showToast(instance, text, ToastMessageType::success); }
  void showWarningToast(zr::Instance& instance) const { Toast::showToast(instance, text, ToastMessageType::warning); }
  void showDeleteToast(zr::Instance& instance) const { Toast::showToast(instance, text, ToastMessageType::delete_); }
};
