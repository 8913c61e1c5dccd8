/*
 * Tests Navigator, a widget that stacks full-size Route widgets over a home route built from the
 * widget passed to its constructor, and keeps overlay entries above every route. Tests push, pop,
 * insert and remove routes, then check stack order, child-widget order, barrier taps, Escape and
 * system back, and where keyboard focus goes as routes close. Each pushed route's removal hook
 * records a tag in removed, so tests can check which routes left and in what order. The fixture
 * shows the navigator at 800x600 and flushes deferred deletes on teardown, so removed routes are
 * destroyed before the next test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/ReleaseWidget.h"
#include "runtime/VirtualClock.h"

using zr::Navigator;
using zr::Route;
using zr::RouteOptions;

namespace {

// Fixed-size label used as route content, so its centred position can be computed exactly.
QWidget* panel(int w = 100, int h = 60) {
  auto* label = new QLabel(QStringLiteral("panel"));
  label->setFixedSize(w, h);
  return label;
}

// barrierDismissible lets a barrier tap or Escape pop the route; refusesBack keeps Escape and
// maybePop from popping it. Every test route gets a half-transparent black barrier.
RouteOptions options(QString name = {}, bool dismissible = false, bool refusesBack = false) {
  RouteOptions o;
  o.name = std::move(name);
  o.barrierColor = QColor(0, 0, 0, 128);
  o.barrierDismissible = dismissible;
  o.refusesBack = refusesBack;
  return o;
}

struct NavigatorFixture : ::testing::Test {
  NavigatorFixture() {
    navigator.resize(800, 600);
    navigator.show();
  }
  ~NavigatorFixture() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Member order makes this run before navigator is constructed.
  QApplication& app = qtTestApp();  // before any widget
  Navigator navigator{new QLabel(QStringLiteral("home"))};
  std::vector<std::string> removed;

  // Pushes a default panel and records tag on removal; tags are string literals, so the pointer
  // outlives the route.
  Route* push(const char* tag, RouteOptions o = options()) {
    Route* route = navigator.push(panel(), std::move(o));
    route->setOnRemoved([this, tag] { removed.push_back(tag); });
    return route;
  }
};

}  // namespace

// The home route is named "/" and cannot be popped, so pop returns false once only it remains. Pop
// hides the top route and runs its removal hook, so tags come out top first.
TEST_F(NavigatorFixture, PushStacksRoutesAboveTheHomeAndPopRemovesOnlyTheTop) {
  EXPECT_EQ(navigator.routeCount(), 1);
  EXPECT_EQ(navigator.currentRoute()->name(), "/");
  Route* first = push("dialog");
  Route* second = push("loading");
  EXPECT_EQ(navigator.currentRoute(), second);
  EXPECT_TRUE(navigator.pop());
  EXPECT_EQ(navigator.currentRoute(), first);
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(navigator.pop());
  EXPECT_FALSE(navigator.pop());  // the first route stays
  EXPECT_EQ(navigator.routeCount(), 1);
  EXPECT_EQ(removed, (std::vector<std::string>{"loading", "dialog"}));
}

// The route fills the navigator and centres its content: (800 - 200) / 2 = 300 and (600 - 100) / 2
// = 250.
TEST_F(NavigatorFixture, ContentIsCentredOnTheBarrier) {
  Route* route = navigator.push(panel(200, 100), options());
  EXPECT_EQ(route->geometry(), navigator.rect());
  EXPECT_EQ(route->content()->geometry(), QRect(300, 250, 200, 100));
}

// Only a tap on the barrier of a dismissible route pops it. A tap inside the centred content at
// (400, 300) leaves it, and so does a tap on a barrier that is not dismissible.
TEST_F(NavigatorFixture, TapOnTheBarrierPopsOnlyADismissibleRoute) {
  struct Case {
    const char* name;
    bool dismissible;
    QPoint where;
    bool pops;
  };
  const Case cases[] = {
      {"dismissible, on the barrier", true, QPoint(10, 10), true},
      {"dismissible, on the content", true, QPoint(400, 300), false},
      {"not dismissible, on the barrier", false, QPoint(10, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route* route = push("route", options({}, c.dismissible));
    QTest::mouseClick(route, Qt::LeftButton, {}, c.where);
    EXPECT_EQ(navigator.indexOf(route) < 0, c.pops);
    // Clears back to home so each case starts from the same stack.
    navigator.popUntil([](const Route& r) { return r.isFirst(); });
  }
}

// Escape pops only a route that is dismissible and does not refuse back; either flag alone keeps
// the route open.
TEST_F(NavigatorFixture, EscapeClosesADismissibleRouteUnlessItRefusesBack) {
  struct Case {
    const char* name;
    bool dismissible;
    bool refusesBack;
    bool pops;
  };
  const Case cases[] = {
      {"prompt", true, false, true},
      {"warning (barrier not dismissible)", false, false, false},
      {"loading (refuses back)", false, true, false},
      {"dismissible but refusing back", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route* route = push("route", options({}, c.dismissible, c.refusesBack));
    QTest::keyClick(route, Qt::Key_Escape);
    EXPECT_EQ(navigator.indexOf(route) < 0, c.pops);
    navigator.popUntil([](const Route& r) { return r.isFirst(); });
  }
}

// maybePop honours refusesBack and returns false, while pop removes the route regardless.
TEST_F(NavigatorFixture, SystemBackRespectsRefusalButTheGlobalBackPopsAnyRoute) {
  push("progress", options({}, false, true));
  EXPECT_FALSE(navigator.maybePop());
  EXPECT_EQ(navigator.routeCount(), 2);
  EXPECT_TRUE(navigator.pop());
  EXPECT_EQ(navigator.routeCount(), 1);
  push("menu", options({}, true));
  EXPECT_TRUE(navigator.maybePop());
}

TEST_F(NavigatorFixture, PopUntilStopsBelowANamedRouteOrAtTheFirst) {
  // Stops at the first route or at any route with a name other than "/"; unnamed routes are popped
  // past.
  const auto dismissTest = [](const Route& r) { return r.isFirst() || (!r.name().isEmpty() && r.name() != "/"); };
  push("sheet", options(QStringLiteral("ImportAlert")));
  push("dialog");
  push("loading", options({}, false, true));
  // Pops loading and dialog from the top and stops at ImportAlert, which stays. On a stack holding
  // only home it pops nothing.
  navigator.popUntil(dismissTest);
  EXPECT_EQ(navigator.routeCount(), 2);
  EXPECT_EQ(navigator.currentRoute()->name(), "ImportAlert");
  EXPECT_EQ(removed, (std::vector<std::string>{"loading", "dialog"}));

  navigator.popUntil([](const Route& r) { return r.isFirst(); });
  EXPECT_EQ(navigator.routeCount(), 1);
  navigator.popUntil(dismissTest);  // nothing to pop
  EXPECT_EQ(navigator.routeCount(), 1);
}

// removeRoute returns true once for a route in the stack, and false for one already removed or for
// home. The routes around it keep their order.
TEST_F(NavigatorFixture, RemoveRouteTakesAGivenRouteOutOfTheMiddle) {
  Route* bottom = push("bottom");
  Route* middle = push("middle");
  Route* top = push("top");
  EXPECT_TRUE(navigator.removeRoute(middle));
  EXPECT_FALSE(navigator.removeRoute(middle));
  EXPECT_FALSE(navigator.removeRoute(navigator.routeAt(0)));
  EXPECT_EQ(navigator.routeCount(), 3);
  EXPECT_EQ(navigator.routeAt(1), bottom);
  EXPECT_EQ(navigator.currentRoute(), top);
  EXPECT_EQ(removed, (std::vector<std::string>{"middle"}));
}

TEST_F(NavigatorFixture, InsertPlacesARouteUnderTheOpenOnesInTheStackAndOnScreen) {
  zr::OverlayEntry toast = navigator.insertOverlay(new QLabel(QStringLiteral("Copy Success")));
  Route* dialog = push("dialog");
  Route* menu = push("menu");
  // Index 1 puts the cover directly above home and under dialog and menu; it is still visible and
  // full size.
  Route* cover = navigator.insert(1, panel(), options());
  ASSERT_EQ(navigator.routeCount(), 4);
  EXPECT_EQ(navigator.routeAt(1), cover);
  EXPECT_EQ(navigator.routeAt(2), dialog);
  EXPECT_EQ(navigator.currentRoute(), menu);
  EXPECT_TRUE(cover->isVisible());
  EXPECT_EQ(cover->geometry(), navigator.rect());
  // Later routes go on top; at the top, insert is a push.
  Route* later = push("later");
  // Inserting at routeCount makes the new route current, just as a push would.
  Route* top = navigator.insert(navigator.routeCount(), panel(), options());
  EXPECT_EQ(navigator.routeAt(4), later);
  EXPECT_EQ(navigator.currentRoute(), top);
  // What the user sees over what: the widgets stack as the routes do, under
  // the toast.
  const QObjectList order = navigator.children();
  for (int i = 1; i < navigator.routeCount(); ++i) {
    EXPECT_LT(order.indexOf(navigator.routeAt(i - 1)), order.indexOf(navigator.routeAt(i))) << i;
  }
  EXPECT_LT(order.indexOf(top), order.indexOf(toast.widget()));

  QLabel outside;
  // Index 0, under home, and any index past the end throw std::out_of_range; outside is not
  // reparented, so the test still owns it.
  EXPECT_THROW(navigator.insert(0, &outside, options()), std::out_of_range);
  EXPECT_THROW(navigator.insert(navigator.routeCount() + 1, &outside, options()), std::out_of_range);
  EXPECT_EQ(outside.parent(), nullptr);
}

// The route removes itself from a timer parented to it. The removal hook runs before the route is
// destroyed, and destruction happens once the deferred deletes are sent.
TEST_F(NavigatorFixture, RoutePoppingItselfFromItsOwnHandlerIsSafe) {
  Route* route = push("self");
  route->setOnRemoved([this] { removed.push_back("self"); });
  QObject::connect(route, &QObject::destroyed, [this] { removed.push_back("destroyed"); });
  QTimer::singleShot(0, route, [this, route] { navigator.removeRoute(route); });
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(removed, (std::vector<std::string>{"self", "destroyed"}));
}

// Hiding a route that has the focus would hand it along the tab chain to
// whichever widget comes next.
TEST_F(NavigatorFixture, ClosingTheTopRouteGivesTheFocusBackToWhereItWasOrToNone) {
  // Two line edits on the home content; the second is moved so they do not overlap.
  auto* first = new QLineEdit(navigator.routeAt(0)->content());
  auto* second = new QLineEdit(navigator.routeAt(0)->content());
  second->move(0, 40);
  first->show();
  second->show();
  navigator.activateWindow();
  // Focus only takes effect in an active window, so the test waits for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));

  first->setFocus(Qt::OtherFocusReason);
  push("dialog");
  // Pushing takes the focus off the field, and popping gives it back to the same field.
  EXPECT_FALSE(first->hasFocus());
  navigator.pop();
  EXPECT_TRUE(first->hasFocus());

  // With nothing focused before the push, closing leaves no focus widget rather than the next one
  // in the tab chain.
  first->clearFocus();
  push("menu");
  navigator.pop();
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// The keyboard never goes along the tab chain to a field the user did not
// pick (the next key would edit it): a replaced widget hands it to its
// nearest parent that takes it, a dialog opened from a menu's entry gives
// it back to where the menu would have, and a closing route whose widget
// has gone gives it to that widget's nearest such parent.
struct FocusFixture : NavigatorFixture {
  FocusFixture() {
    // list takes focus by click only, so it can receive focus that row gives up.
    list->setFocusPolicy(Qt::ClickFocus);
    list->setGeometry(0, 0, 200, 100);
    row->setGeometry(0, 0, 200, 30);
    field->move(0, 200);
    list->show();
    field->show();
    navigator.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&navigator));
    row->setFocus(Qt::MouseFocusReason);
  }
  // Home content of the navigator's first route; the widgets below are its children.
  QWidget* home = navigator.routeAt(0)->content();
  // First in the tab chain: where Qt passes a keyboard that a hidden widget
  // held last in the chain (the routes come last).
  QLineEdit* field = new QLineEdit(home);
  QWidget* list = new QWidget(home);
  QLineEdit* row = new QLineEdit(list);
};

// Releasing the focused row passes focus to list. Once list refuses focus, releasing other leaves
// no focus widget at all.
TEST_F(FocusFixture, AReplacedWidgetHandsTheFocusToItsNearestParentThatTakesIt) {
  zr::releaseWidget(row);
  EXPECT_EQ(QApplication::focusWidget(), list);
  list->setFocusPolicy(Qt::NoFocus);
  auto* other = new QLineEdit(list);
  other->show();
  other->setFocus(Qt::MouseFocusReason);
  zr::releaseWidget(other);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// The menu is removed while the dialog above it is open; closing the dialog then returns focus to
// row, which held it when the menu opened.
TEST_F(FocusFixture, ADialogOpenedFromAMenuGivesItBackWhereTheMenuWould) {
  Route* menu = push("menu");
  push("dialog");
  menu->remove();
  navigator.pop();
  EXPECT_EQ(QApplication::focusWidget(), row);
}

// row is released while the dialog is open, so closing the dialog sends focus to list, row's
// nearest parent that accepts focus.
TEST_F(FocusFixture, AClosingRouteWhoseWidgetHasGoneGivesItToThatWidgetsParent) {
  push("dialog");
  zr::releaseWidget(row);
  navigator.pop();
  EXPECT_EQ(QApplication::focusWidget(), list);
}

// A route inserted under open ones (a busy cover under a question) leaves
// the keyboard to the top route, and nothing under it gets the keyboard back
// while it is open: the routes above give it to the inserted route, which
// gives it back to where the route right above it would have.
TEST_F(FocusFixture, ARouteInsertedUnderOpenOnesHoldsTheKeyboardForWhatLiesBelowIt) {
  // Names the current focus holder; routes are named by their own route name.
  const auto holder = [this]() -> std::string {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return "none";
    if (focus == row) return "row";
    if (focus == list) return "list";
    if (auto* route = qobject_cast<Route*>(focus)) return route->name().toStdString();
    return "elsewhere";
  };
  struct Case {
    const char* name;
    // Opens the routes and closes them one by one; the keyboard's holder is
    // noted after the insertion and after each close.
    std::function<void()> run;
    std::vector<std::string> holders;
  };
  std::vector<std::string> seen;
  const auto note = [&] { seen.push_back(holder()); };
  // Inserts at index 1, so the cover sits right above home and under whatever is open.
  const auto insertCover = [this] { return navigator.insert(1, panel(), options(QStringLiteral("cover"))); };
  const Case cases[] = {
      {"the dialog closes, then the cover",
       [&] {
         push("dialog", options(QStringLiteral("dialog")));
         insertCover();
         note();
         navigator.pop();
         note();
         navigator.pop();
         note();
       },
       {"dialog", "cover", "row"}},
      {"the cover goes from under the dialog, then the dialog closes",
       [&] {
         push("dialog", options(QStringLiteral("dialog")));
         Route* cover = insertCover();
         note();
         cover->remove();
         note();
         navigator.pop();
         note();
       },
       {"dialog", "dialog", "row"}},
      {"a menu and the dialog of its entry over the cover: the menu closes, then the dialog, then the cover",
       [&] {
         Route* menu = push("menu", options(QStringLiteral("menu")));
         push("dialog", options(QStringLiteral("dialog")));
         insertCover();
         note();
         menu->remove();
         navigator.pop();
         note();
         navigator.pop();
         note();
       },
       {"dialog", "cover", "row"}},
      {"on top the cover takes the keyboard and gets it back from a dialog over it",
       [&] {
         insertCover();
         note();
         push("dialog", options(QStringLiteral("dialog")));
         navigator.pop();
         note();
         navigator.pop();
         note();
       },
       {"cover", "cover", "row"}},
  };
  // Each case first gives focus back to row, and must end with only home on the stack so the next
  // case starts the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row->setFocus(Qt::MouseFocusReason);
    seen.clear();
    c.run();
    EXPECT_EQ(seen, c.holders);
    EXPECT_EQ(navigator.routeCount(), 1);
  }
}

TEST_F(NavigatorFixture, OverlayEntriesStayAboveRoutesPushedLaterUntilRemoved) {
  zr::OverlayEntry toast = navigator.insertOverlay(new QLabel(QStringLiteral("Copy Success")));
  Route* route = push("dialog");
  const QObjectList order = navigator.children();
  EXPECT_GT(order.indexOf(toast.widget()), order.indexOf(route));
  // The toast lets mouse events through to the routes beneath it.
  EXPECT_TRUE(toast.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(toast.isMounted());
  // The test checks isMounted only after flushing deferred deletes.
  toast.remove();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(toast.isMounted());
}

// Navigator::of throws std::logic_error before install. After install, each instance finds its own
// navigator, and a push on one changes only that one's count.
TEST_F(NavigatorFixture, EachInstanceHasItsOwnNavigatorAndNoneBeforeItIsBuilt) {
  QTemporaryDir dir;
  zr::VirtualClock clock;
  const auto config = [&] {
    zr::InstanceConfig c;
    c.clock = &clock;
    c.preferencesFile = dir.filePath("p.ini");
    c.folders = zr::Folders(dir.path(), dir.path());
    c.assets = zr::AssetLoader({dir.path()});
    return c;
  };
  zr::Instance main(config()), settings(config());
  EXPECT_THROW(Navigator::of(main), std::logic_error);

  Navigator mainNavigator(new QLabel);
  Navigator settingsNavigator(new QLabel);
  Navigator::install(main, &mainNavigator);
  Navigator::install(settings, &settingsNavigator);
  Navigator::of(main).push(panel(), options());
  EXPECT_EQ(Navigator::of(main).routeCount(), 2);
  EXPECT_EQ(Navigator::of(settings).routeCount(), 1);
  EXPECT_EQ(&Navigator::of(settings), &settingsNavigator);
}

// A page whose widgets close their popups as they go (the dropdown does) must
// not reach a navigator that is half destroyed.
TEST(NavigatorTeardown, DeletesTheRoutesFromTheTopSoAPageFindsItsPopupGone) {
  // This test has no fixture, so it gets the QApplication itself before building widgets.
  qtTestApp();
  auto* home = new QLabel(QStringLiteral("home"));
  auto navigator = std::make_unique<Navigator>(home);
  QPointer<Route> popup = navigator->push(panel());
  bool popupWasThere = true;
  // Runs as home is destroyed. A page's widget would close its popup here, so the route must
  // already be gone.
  QObject::connect(home, &QObject::destroyed, [&] {
    popupWasThere = !popup.isNull();
    if (popup) popup->remove();
  });
  // popupWasThere ends false, so the navigator deletes the popup route, above home, before home.
  navigator.reset();
  EXPECT_FALSE(popupWasThere);
}
