// The import tasks' dialogs on a window: routes by id, closing by id, and
// the warning's close icon told apart from its buttons.

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "common/Task/ImportDialogs.h"
#include "common/Task/ui/ImportDialogsUi.h"
#include "runtime/ui/Route.h"

namespace {

using zr::ImportDialogs;

struct ImportDialogsFixture : WindowFixture {
  // Each test starts with the import dialogs installed on the fixture's window.
  ImportDialogsFixture() { zr::installImportDialogs(instance); }
  ImportDialogs& dialogs = ImportDialogs::of(instance);

  // Advancing the clock by 10 and then delivering queued deferred deletions destroys closed
  // routes, so route counts taken afterwards are final.
  void settle() {
    clock.advance(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(ImportDialogsFixture, TheTopDialogsAreKnownByIdAndClosedExactly) {
  auto* lower = navigator.push(new QWidget);
  auto* upper = navigator.push(new QWidget);
  // The ids run from the top down: top[0] is upper and top[1] is lower.
  const auto top = dialogs.topDialogs(2);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(dialogs.topDialogs(5), top);  // the home page is never one
  auto* other = navigator.push(new QWidget);
  // A dialog closes by id even when another route sits above it, and only that dialog goes.
  dialogs.close(top[1]);
  EXPECT_FALSE(lower->isActive());
  EXPECT_TRUE(upper->isActive());
  EXPECT_TRUE(other->isActive());
  dialogs.close(top[1]);  // already gone: nothing
  dialogs.close(top[0]);
  EXPECT_FALSE(upper->isActive());
  // Only the home route and other remain.
  EXPECT_EQ(navigator.routeCount(), 2);
  EXPECT_EQ(navigator.currentRoute(), other);
}

TEST_F(ImportDialogsFixture, EachWayOfLeavingAWarningCallsItsOwnCallbackOnly) {
  struct Case {
    const char* tapped;
    std::vector<std::string> calls;
  };
  // Each button is found by its object name, and the close icon must call only onDismissed, never
  // onCancel.
  for (const Case& c : {Case{"confirm", {"confirm"}}, Case{"cancel", {"cancel"}}, Case{"close", {"dismissed"}}}) {
    SCOPED_TRACE(c.tapped);
    std::vector<std::string> calls;
    zr::ImportWarning warning;
    warning.content = QStringLiteral("content");
    warning.title = QStringLiteral("title");
    warning.onConfirm = [&] { calls.push_back("confirm"); };
    warning.onCancel = [&] { calls.push_back("cancel"); };
    warning.onDismissed = [&] { calls.push_back("dismissed"); };
    dialogs.warn(std::move(warning));
    // The route is taken before the click, because the click closes it.
    QPointer<zr::Route> route = navigator.currentRoute();
    auto* button = route->content()->findChild<QAbstractButton*>(QLatin1String(c.tapped));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(calls, c.calls);
    // Each case closes its warning, so only the home route is left before the next case.
    EXPECT_EQ(navigator.routeCount(), 1);
  }
}

TEST_F(ImportDialogsFixture, AWarningClosedByItsOwnerCallsNothing) {
  int calls = 0;
  zr::ImportWarning warning;
  warning.onConfirm = [&] { ++calls; };
  warning.onDismissed = [&] { ++calls; };
  // The id that warn returns is the one close accepts.
  const auto id = dialogs.warn(std::move(warning));
  // Closing through the owner is neither a confirm nor a dismissal, so the count stays 0.
  dialogs.close(id);
  settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(navigator.routeCount(), 1);
}

}  // namespace
