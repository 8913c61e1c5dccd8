// The busy cover through the dialogs' seam, as the list's gate shows it
// while commands wait: what it dims, where it goes among the routes open,
// that an open question stays answerable above it, that whatever reaches it
// is refused with a visible sign and never reaches the page, and where the
// keyboard goes when it leaves.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "ToolkitWindow.h"
#include "runtime/DialogSeam.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/BusyCover.h"
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"

using zr::Route;

namespace {

// The page under the cover, holding the keyboard when the cover comes: it
// counts every input that reaches it.
struct CoveredPage : QWidget {
  explicit CoveredPage(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::ContextMenu:
        ++inputs;
        break;
      default:
        break;
    }
    return QWidget::event(event);
  }
  int inputs = 0;
};

struct BusyCoverTest : ToolkitWindow {
  BusyCoverTest() {
    zr::installDialogSeam(instance);
    page->setGeometry(0, 0, kWidth, kHeight);
    page->show();
    page->setFocus(Qt::MouseFocusReason);
  }

  Route* coverRoute() const {
    for (int i = 0; i < navigator.routeCount(); ++i) {
      if (qobject_cast<BusyCover*>(navigator.routeAt(i)->content())) return navigator.routeAt(i);
    }
    return nullptr;
  }
  BusyCover* cover() const {
    Route* route = coverRoute();
    return route != nullptr ? qobject_cast<BusyCover*>(route->content()) : nullptr;
  }
  zr::DialogSeam::DialogId ask() {
    return seam.ask(
        QStringLiteral("Save"), QStringLiteral("Previous preset has been changed, do you want to save the preset?"),
        [this] { answers.emplace_back("continue"); }, [this] { answers.emplace_back("cancel"); });
  }
  QWidget* keyboard() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &navigator;
  }
  static QAbstractButton* button(Route* route, const char* name) {
    return route->content()->findChild<QAbstractButton*>(QLatin1String(name));
  }
  // Whether `route` (or a widget on it) holds the keyboard.
  static bool holdsKeyboard(const Route* route) {
    QWidget* focus = QApplication::focusWidget();
    return route != nullptr && focus != nullptr && (focus == route || route->isAncestorOf(focus));
  }

  zr::DialogSeam& seam = instance.singletons().get<zr::DialogSeam>();
  CoveredPage* page = new CoveredPage(home);
  std::vector<std::string> answers;
};

}  // namespace

TEST_F(BusyCoverTest, DimsTheWindowUnderAQuestionAlreadyOpen) {
  ask();
  Route* question = navigator.currentRoute();
  const zr::DialogSeam::DialogId id = seam.showCover(QStringLiteral("Loading data..."));
  EXPECT_NE(id, 0u);
  ASSERT_NE(cover(), nullptr);
  EXPECT_EQ(navigator.indexOf(coverRoute()), 1);
  EXPECT_GT(coverRoute()->options().barrierColor.alpha(), 0);
  EXPECT_EQ(cover()->geometry(), navigator.rect());
  EXPECT_EQ(cover()->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(cover()->text(), "Loading data...");
  // The question stays on top, on screen and at the keyboard.
  EXPECT_EQ(navigator.currentRoute(), question);
  EXPECT_TRUE(holdsKeyboard(question));
  QWidget* underPointer = navigator.childAt(button(question, "confirm")->mapTo(&navigator, QPoint(4, 4)));
  EXPECT_EQ(underPointer, button(question, "confirm"));
}

// Whether the question was open before the cover came or opened while it
// was up, it is answered as without the cover: Continue and Cancel run,
// Return answers nothing (a choice is made with the mouse), Escape closes
// it as its close icon does (a close, here heard as Cancel), and none of it
// reaches the cover or the page. Then the cover has the keyboard.
TEST_F(BusyCoverTest, AnOpenQuestionIsAnsweredAsWithoutTheCover) {
  enum class Input { clickContinue, clickCancel, pressReturn, pressEscape };
  const struct {
    const char* name;
    Input input;
    std::vector<std::string> answers;
  } cases[] = {
      {"Continue", Input::clickContinue, {"continue"}},
      {"Cancel", Input::clickCancel, {"cancel"}},
      {"Return", Input::pressReturn, {}},
      {"Escape", Input::pressEscape, {"cancel"}},
  };
  for (const bool askedFirst : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (askedFirst ? ", asked before the cover" : ", asked under the cover"));
      answers.clear();
      page->setFocus(Qt::MouseFocusReason);
      zr::DialogSeam::DialogId coverId = 0;
      if (!askedFirst) coverId = seam.showCover(QStringLiteral("Loading data..."));
      const zr::DialogSeam::DialogId questionId = ask();
      QPointer<Route> question = navigator.currentRoute();
      if (askedFirst) coverId = seam.showCover(QStringLiteral("Loading data..."));
      ASSERT_NE(cover(), nullptr);
      switch (c.input) {
        case Input::clickContinue:
          QTest::mouseClick(button(question, "confirm"), Qt::LeftButton);
          break;
        case Input::clickCancel:
          QTest::mouseClick(button(question, "cancel"), Qt::LeftButton);
          break;
        case Input::pressReturn:
          QTest::keyClick(keyboard(), Qt::Key_Return);
          break;
        case Input::pressEscape:
          QTest::keyClick(keyboard(), Qt::Key_Escape);
          break;
      }
      clock.runPending();
      EXPECT_EQ(answers, c.answers);
      EXPECT_EQ(question && question->isActive(), c.answers.empty());
      EXPECT_EQ(cover()->pulse(), 0.0);
      EXPECT_EQ(page->inputs, 0);
      seam.dismiss(questionId);
      EXPECT_TRUE(holdsKeyboard(coverRoute()));
      seam.dismiss(coverId);
      EXPECT_EQ(navigator.routeCount(), 1);
    }
  }
}

// Each input is refused where it lands: the box flashes and fades back on
// the instance's clock, the cover stays and keeps the keyboard, and the page
// below sees nothing.
TEST_F(BusyCoverTest, EveryInputOnTheCoverIsRefusedWithASignAndReachesNothingBelow) {
  const QPoint onThePage(120, 90);
  const QPoint onTheBox(kWidth / 2, kHeight / 2);
  const auto click = [this](Qt::MouseButton button, QPoint at) {
    return [this, button, at] { QTest::mouseClick(&navigator, button, {}, at); };
  };
  const auto key = [this](Qt::Key key) { return [this, key] { QTest::keyClick(keyboard(), key); }; };
  const struct {
    const char* name;
    std::function<void()> input;
  } cases[] = {
      {"left click", click(Qt::LeftButton, onThePage)},
      {"left click on the box", click(Qt::LeftButton, onTheBox)},
      {"right click", click(Qt::RightButton, onThePage)},
      {"middle click", click(Qt::MiddleButton, onThePage)},
      {"double click", [&] { QTest::mouseDClick(&navigator, Qt::LeftButton, {}, onThePage); }},
      {"wheel",
       [&] {
         QWidget* under = navigator.childAt(onThePage);
         const QPoint at = under->mapFrom(&navigator, onThePage);
         QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QApplication::sendEvent(under, &wheel);
       }},
      {"Down", key(Qt::Key_Down)},
      {"Page Down", key(Qt::Key_PageDown)},
      {"Return", key(Qt::Key_Return)},
      {"Escape", key(Qt::Key_Escape)},
      {"Tab", key(Qt::Key_Tab)},
      {"menu key", key(Qt::Key_Menu)},
      {"a letter", key(Qt::Key_A)},
  };
  seam.showCover(QStringLiteral("Loading data..."));
  ASSERT_NE(cover(), nullptr);
  ASSERT_TRUE(holdsKeyboard(coverRoute()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.advance(BusyCover::kPulseMs);
    ASSERT_EQ(cover()->pulse(), 0.0);
    c.input();
    EXPECT_EQ(cover()->pulse(), 1.0);
    EXPECT_EQ(page->inputs, 0);
    EXPECT_EQ(navigator.currentRoute(), coverRoute());
    EXPECT_TRUE(holdsKeyboard(coverRoute()));
    clock.advance(BusyCover::kPulseMs / 2);
    EXPECT_GT(cover()->pulse(), 0.0);
    EXPECT_LT(cover()->pulse(), 1.0);
    clock.advance(BusyCover::kPulseMs / 2);
    EXPECT_EQ(cover()->pulse(), 0.0);
  }
}

TEST_F(BusyCoverTest, TheSignIsDrawnOnTheBoxEdge) {
  seam.showCover(QStringLiteral("Loading data..."));
  ASSERT_NE(cover(), nullptr);
  const QRect box = cover()->findChild<QLabel*>()->parentWidget()->geometry();
  const QPoint edge(box.center().x(), box.top() + 1);
  const QRgb atRest = cover()->grab().toImage().pixel(edge);
  QTest::keyClick(keyboard(), Qt::Key_Down);
  const QRgb refused = cover()->grab().toImage().pixel(edge);
  EXPECT_NE(refused, atRest);
  clock.advance(BusyCover::kPulseMs);
  EXPECT_EQ(cover()->grab().toImage().pixel(edge), atRest);
}

// The cover's id closes the cover and nothing else, wherever it stands; the
// keyboard goes back to the page, at once or when what was open over the
// cover closes.
TEST_F(BusyCoverTest, DismissRemovesExactlyTheCoverAndTheKeyboardGoesBack) {
  enum class Over { nothing, spinner, question };
  const struct {
    const char* name;
    Over over;
  } cases[] = {{"the cover alone", Over::nothing},
               {"the cover under a spinner", Over::spinner},
               {"the cover under a question", Over::question}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    page->setFocus(Qt::MouseFocusReason);
    zr::DialogSeam::DialogId above = 0;
    if (c.over == Over::spinner) above = seam.showLoading(QStringLiteral("Factory Reset"));
    if (c.over == Over::question) above = ask();
    QPointer<Route> top = navigator.currentRoute();
    const zr::DialogSeam::DialogId id = seam.showCover(QStringLiteral("Loading data..."));
    ASSERT_NE(coverRoute(), nullptr);
    seam.dismiss(id);
    EXPECT_EQ(coverRoute(), nullptr);
    seam.dismiss(id);  // nothing left to close
    EXPECT_EQ(navigator.routeCount(), c.over == Over::nothing ? 1 : 2);
    if (c.over == Over::question) {
      ASSERT_TRUE(top && top->isActive());
      EXPECT_TRUE(holdsKeyboard(top));
      QTest::mouseClick(button(top, "cancel"), Qt::LeftButton);
      clock.runPending();
      EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
    } else if (c.over == Over::spinner) {
      ASSERT_TRUE(top && top->isActive());
      EXPECT_TRUE(holdsKeyboard(top));
      seam.dismiss(above);
    }
    EXPECT_EQ(navigator.routeCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), page);
  }
}
