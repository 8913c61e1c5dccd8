/*
 * Implements the multi-window service with one top-level SettingsWindowFrame per settings window.
 * Each frame owns an instance created with the arguments "multi_window", its id and the creation
 * text. entries_ maps ids to each window's instance, frame, handler and queue of waiting calls;
 * the main window is entry 0 with no frame. Calls are queued per target and handed over by tasks
 * posted to the target instance, one call per task. A shared lifeToken_ lets posted tasks and
 * close callbacks detect that the service is gone.
 */
#include "multi_window/ui/QtMultiWindowService.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <exception>

#include "main/main.h"
#include "multi_window/ui/SettingsWindowFrame.h"
#include "runtime/AppLog.h"
#include "services/PlatformServices.h"

namespace {

// Falls back to the primary screen before the window has one. With no screen at all, the result is
// an invalid rect and callers skip bounding or centring.
QRect freeArea(const QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

QtMultiWindowService::QtMultiWindowService(zr::Instance& mainInstance, EntryPoint entryPoint, ConfigMaker configMaker)
    : mainInstance_(mainInstance), entryPoint_(std::move(entryPoint)), configMaker_(std::move(configMaker)) {
  // The main window is listed for calls only; with no frame it is absent from subWindowIds, and
  // window(0) is null.
  entries_[kMainWindowId].instance = &mainInstance_;
}

QtMultiWindowService::~QtMultiWindowService() { closeAll(); }

QtMultiWindowService::Entry* QtMultiWindowService::find(int windowId) {
  const auto found = entries_.find(windowId);
  return found == entries_.end() ? nullptr : &found->second;
}

int QtMultiWindowService::createWindow(const QString& argumentText) {
  // Ids are taken before anything else, so even a window whose content fails to build uses up its
  // number.
  const int id = nextId_++;
  auto* frame = new SettingsWindowFrame;
  zr::InstanceConfig config = configMaker_(*frame);
  // The arguments tell the entry point this is a settings window, which id it has and what to
  // build.
  config.arguments = {QString::fromLatin1(kMultiWindowArgument), QString::number(id), argumentText};
  frame->setInstance(std::make_unique<zr::Instance>(std::move(config)));
  zr::Instance& instance = frame->instance();
  Entry& entry = entries_[id];
  entry.instance = &instance;
  entry.frame = frame;
  // The close callback holds only a weak token, so a user close after the service is destroyed
  // does nothing.
  const std::weak_ptr<int> alive = lifeToken_;
  frame->setOnUserClose([this, alive, id] {
    if (!alive.expired()) closedByUser(id);
  });

  if (const auto& hook = PlatformServices::of(mainInstance_).newWindowHook()) hook(instance, *frame);
  try {
    // If the entry point throws, the window stays listed and its id is still returned. A null
    // content leaves the frame empty.
    frame->setContent(entryPoint_(instance));
  } catch (const std::exception& error) {
    // The window stays, empty: its kind or its data could not be read.
    qCWarning(zrLog).noquote()
        << QStringLiteral("Settings window %1 not built: %2").arg(id).arg(QString::fromUtf8(error.what()));
  }
  return id;
}

QList<int> QtMultiWindowService::subWindowIds() const {
  QList<int> ids;
  for (const auto& [id, entry] : entries_) {
    // entries_ is ordered by id, and ids only grow, so the list follows creation order.
    if (id != kMainWindowId) ids << id;
  }
  return ids;
}

QWidget* QtMultiWindowService::window(int windowId) const {
  const auto found = entries_.find(windowId);
  return found == entries_.end() ? nullptr : found->second.frame.data();
}

zr::Instance* QtMultiWindowService::instance(int windowId) const {
  const auto found = entries_.find(windowId);
  return found == entries_.end() ? nullptr : found->second.instance;
}

void QtMultiWindowService::setFrame(int windowId, const QRectF& frame) {
  QWidget* window = this->window(windowId);
  if (window == nullptr) return;
  // Only the size is bounded; the position is kept, e.g. 680x980 on a free area of 1920x900
  // becomes 680x900.
  QRect wanted = frame.toAlignedRect();
  const QRect area = freeArea(*window);
  if (area.isValid()) wanted.setSize(wanted.size().boundedTo(area.size()));
  window->setGeometry(wanted);
}

void QtMultiWindowService::center(int windowId) {
  QWidget* window = this->window(windowId);
  if (window == nullptr) return;
  const QRect area = freeArea(*window);
  if (!area.isValid()) return;
  QRect geometry = window->geometry();
  // Centres the current size, so it must follow setFrame to centre the final frame.
  geometry.moveCenter(area.center());
  window->move(geometry.topLeft());
}

void QtMultiWindowService::show(int windowId) {
  QWidget* window = this->window(windowId);
  if (window == nullptr) return;
  window->show();
  window->raise();
  // Raising and activating also brings an already visible window to the front.
  window->activateWindow();
}

void QtMultiWindowService::setResizable(int windowId, bool resizable) {
  QWidget* window = this->window(windowId);
  if (window == nullptr) return;
  if (resizable) {
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    // Fixes the window at the size it has now, the possibly shrunk one.
    window->setFixedSize(window->size());
  }
}

void QtMultiWindowService::close(int windowId) {
  if (windowId == kMainWindowId) return;
  const auto found = entries_.find(windowId);
  if (found == entries_.end()) return;
  // The entry is erased before the widget is deleted, so calls made while the frame's destructor
  // closes the instance are dropped. A QPointer already cleared makes the delete a no-op.
  QPointer<SettingsWindowFrame> frame = found->second.frame;
  entries_.erase(found);
  delete frame.data();
}

void QtMultiWindowService::closedByUser(int windowId) {
  const auto found = entries_.find(windowId);
  if (found == entries_.end()) return;
  QPointer<SettingsWindowFrame> frame = found->second.frame;
  entries_.erase(found);
  if (frame) {
    // Still inside the frame's close event, so the instance ends now and the widget is deleted
    // later.
    frame->instance().close();
    frame->deleteLater();
  }
}

void QtMultiWindowService::closeAll() {
  // Iterates over a copy of the ids, since close erases entries.
  for (const int id : subWindowIds()) close(id);
}

void QtMultiWindowService::invokeMethod(int targetId, int fromId, const QString& method, const QString& argument) {
  Entry* entry = find(targetId);
  if (entry == nullptr) return;
  // Every call gets its own posted delivery. Each delivery takes the oldest waiting call, so calls
  // to one target keep their order.
  entry->waiting.push_back(Call{method, argument, fromId});
  postDelivery(targetId, *entry->instance);
}

void QtMultiWindowService::setMethodHandler(int windowId, MethodHandler handler) {
  Entry* entry = find(windowId);
  if (entry == nullptr) return;
  entry->handler = std::move(handler);
  // Deliveries that found no handler left their calls waiting: one more
  // delivery per waiting call, each taking the oldest, keeps the order.
  for (std::size_t i = 0; i < entry->waiting.size(); ++i) postDelivery(windowId, *entry->instance);
}

void QtMultiWindowService::postDelivery(int windowId, zr::Instance& instance) {
  const std::weak_ptr<int> alive = lifeToken_;
  // Runs on the target instance's task queue, never inside invokeMethod.
  instance.tasks().post([this, alive, windowId] {
    if (!alive.expired()) deliverOne(windowId);
  });
}

void QtMultiWindowService::deliverOne(int windowId) {
  Entry* entry = find(windowId);
  // Without a handler the call is left waiting, not dropped; setMethodHandler later posts
  // deliveries for it.
  if (entry == nullptr || !entry->handler || entry->waiting.empty()) return;
  const Call call = std::move(entry->waiting.front());
  entry->waiting.pop_front();
  // The handler may close this very window: nothing of the entry is used after.
  const MethodHandler handler = entry->handler;
  handler(call.method, call.argument, call.fromId);
}
