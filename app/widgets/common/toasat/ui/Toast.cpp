/*
 * Shows a window's single toast and finds it again. showToast fetches the instance's ToastSlots
 * singleton, clears the previous toast and its timer, builds a ToastWidget with the type's icon,
 * inserts it as a navigator overlay and arms a one-shot timer of kShowMs that removes it. The type
 * is stored as an integer Qt property on the widget, which typeOf reads back. current returns the
 * mounted widget, or null.
 */
#include "widgets/common/toasat/ui/Toast.h"

#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/toasat/ui/ToastWidget.h"

// The toasts' icons are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initToastResources() { Q_INIT_RESOURCE(toasat); }

namespace {

// The window's one toast: the entry on screen and the timer that removes it.
struct ToastSlots {
  zr::OverlayEntry entry;
  zr::Timer removal;
};

// The bar's width limit is the window's width times this, plus kMaxWidthExtra: an 800-pixel window
// gives 800 × 0.85 + 16 = 696.
constexpr double kMaxWidthShare = 0.85;
constexpr int kMaxWidthExtra = 16;

}  // namespace

const char* Toast::iconOf(ToastMessageType type) {
  switch (type) {
    case ToastMessageType::success:
      return kSuccessIcon;
    case ToastMessageType::delete_:
      return kDeleteIcon;
    case ToastMessageType::warning:
      return kWarningIcon;
  }
  // Reached only by a value outside the three enumerators (a cast integer), which gets the success
  // icon.
  return kSuccessIcon;
}

void Toast::showToast(zr::Instance& instance, const QString& message, ToastMessageType type) {
  initToastResources();
  ToastSlots& state = instance.singletons().get<ToastSlots>();
  // The removal lambda reads state.entry when it fires, so an old timer left running would remove
  // the new toast; cancelling it first prevents that.
  state.removal.cancel();
  state.entry.remove();

  zr::Navigator& navigator = zr::Navigator::of(instance);
  const int maxWidth = static_cast<int>(navigator.width() * kMaxWidthShare + kMaxWidthExtra);
  const QSize iconSize(ToastWidget::kIconSize, ToastWidget::kIconSize);
  auto* toast = new ToastWidget(instance, message,
                                zr::assetPixmap(instance.assets(), QString::fromLatin1(iconOf(type)), iconSize), maxWidth);
  toast->setProperty(kTypeProperty, static_cast<int>(type));
  state.entry = navigator.insertOverlay(toast);
  // Captures the singleton by reference, so it removes whatever entry the slots hold at that
  // moment.
  state.removal = instance.timers().oneShot(kShowMs, [&state] { state.entry.remove(); });
}

ToastMessageType Toast::typeOf(const ToastWidget& toast) {
  return static_cast<ToastMessageType>(toast.property(kTypeProperty).toInt());
}

ToastWidget* Toast::current(zr::Instance& instance) {
  // find can yield null (checked below), so asking a window that never showed a toast reports
  // none.
  const ToastSlots* state = instance.singletons().find<ToastSlots>();
  if (state == nullptr || !state->entry.isMounted()) return nullptr;
  // Null as well when the entry's widget is not a ToastWidget.
  return qobject_cast<ToastWidget*>(state->entry.widget());
}
