// The dialogs the helper opens, on an offscreen window in virtual time: what
// closes them, what their buttons call and in which order, and where they
// open.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "common/l10n/localizations.h"
#include "runtime/Observable.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/dialog_helper/ui/LinearProgressDialog.h"
#include "widgets/common/dialog_helper/ui/LoadingDialog.h"
#include "widgets/common/dialog_helper/ui/PromptDialog.h"
#include "widgets/common/dialog_helper/ui/WarningDialog.h"
#include "widgets/common/ui/BalancedLabel.h"

using zr::Route;

namespace {

// Looks up a button by object name anywhere under the route's content; null when the dialog has no
// such button.
QAbstractButton* button(Route* route, const char* name) {
  return route->content()->findChild<QAbstractButton*>(QLatin1String(name));
}

QString labelText(Route* route, const char* name) {
  const auto* label = route->content()->findChild<QLabel*>(QLatin1String(name));
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// A point of the dimmed layer outside the dialog.
void tapBarrier(Route* route) { QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5)); }

struct DialogFixture : WindowFixture {
  // Pushes a bare widget whose route carries the given name, which is what dismiss looks at; an
  // empty name makes an unnamed route.
  Route* pushRoute(const QString& name) {
    zr::RouteOptions options;
    options.name = name;
    return navigator.push(new QWidget, options);
  }
};

}  // namespace

TEST_F(DialogFixture, DismissPopsUnnamedRoutesAndStopsBelowANamedOne) {
  // Each case lists the names pushed above the home page and how many routes dismiss should leave.
  // Going by the cases, it pops from the top while routes are unnamed or named /, and stops at any
  // other name, so "", settings, "", "" leaves home, the first unnamed route and settings.
  const struct {
    const char* name;
    std::vector<QString> stack;  // above the home page, bottom first
    int left;                    // routes left, the home page included
  } cases[] = {
      {"no dialog", {}, 1},
      {"unnamed routes all go", {"", "", ""}, 1},
      {"a route named / above the home goes too", {"/", ""}, 1},
      {"a named route stays with what is below it", {"", "settings", "", ""}, 3},
      {"a named route on top stays", {"", "settings"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& name : c.stack) pushRoute(name);
    DialogHelper::dismiss(instance);
    EXPECT_EQ(navigator.routeCount(), c.left);
    // A predicate that never holds pops down to the home page, so each case starts from the same
    // stack; the counts above rely on the home page staying.
    navigator.popUntil([](const Route&) { return false; });
  }
}

TEST_F(DialogFixture, DismissClosesTheHelpersDialogsAboveANamedRoute) {
  // The helper's three dialogs sit above a named route; dismiss takes all of them and stops at the
  // sheet.
  Route* sheet = pushRoute("sheet");
  zr::Observable<double> share(0.2);
  zr::Observable<QString> message;
  DialogHelper::linearProgressDialog(instance, share, message, "Loading data...");
  DialogHelper::showLoading(instance);
  DialogHelper::showWarningDialog(instance, "content", [] {}, "Warning");
  DialogHelper::dismiss(instance);
  EXPECT_EQ(navigator.currentRoute(), sheet);
}

// Escape is the close icon's key: it closes the dialog and calls nothing.
TEST_F(DialogFixture, WarningButtonsCloseTheDialogThenCall) {
  const struct {
    const char* name;
    bool withCancel;
    const char* tapped;  // a button, or null: Escape typed
    std::vector<std::string> calls;
  } cases[] = {
      {"confirm without cancel", false, "confirm", {"confirm"}},
      {"confirm with cancel", true, "confirm", {"confirm"}},
      {"cancel", true, "cancel", {"cancel"}},
      {"close icon without cancel", false, "close", {}},
      {"close icon with cancel", true, "close", {}},
      {"Escape without cancel", false, nullptr, {}},
      {"Escape with cancel", true, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> calls;
    int routesAtCall = -1;
    // Each callback logs its name and the route count at the moment it runs; a count of 1 means
    // only the home page was left, so the dialog had closed before the call.
    auto record = [&](const char* what) {
      return [&, what] {
        calls.push_back(what);
        routesAtCall = navigator.routeCount();
      };
    };
    WarningDialogOptions options;
    // Leaving onCancel unset is what removes the cancel button, as checked just below.
    if (c.withCancel) options.onCancel = record("cancel");
    // QPointer turns null if closing deletes the route, so the later checks read false instead of
    // touching a freed object.
    QPointer<Route> route = DialogHelper::showWarningDialog(instance, "content", record("confirm"), "title", options);

    EXPECT_EQ(button(route, "cancel") != nullptr, c.withCancel);
    if (c.tapped == nullptr) {
      // The nullptr cases type Escape at the route itself.
      QTest::keyClick(route, Qt::Key_Escape);
    } else {
      ASSERT_NE(button(route, c.tapped), nullptr);
      QTest::mouseClick(button(route, c.tapped), Qt::LeftButton);
    }

    EXPECT_EQ(calls, c.calls);
    // Closed either way: deleted, or still alive but no longer active.
    EXPECT_FALSE(route && route->isActive());
    if (!c.calls.empty()) {
      EXPECT_EQ(routesAtCall, 1);  // closed before the call
    }
  }
}

TEST_F(DialogFixture, WarningShowsTheConfirmTitleUntranslated) {
  // Switching to zh_CN and asserting that the three strings do translate lets the checks below
  // tell a translated text from an untranslated one.
  instance.locale().set("zh_CN");
  const QString cancelZh = zrTr(u"zh_CN", u"Cancel");
  const QString continueZh = zrTr(u"zh_CN", u"Continue");
  ASSERT_NE(cancelZh, "Cancel");
  ASSERT_NE(continueZh, "Continue");
  ASSERT_NE(zrTr(u"zh_CN", u"OK"), "OK");

  // confirmTitle is shown exactly as given even though OK has a translation, while the default
  // cancel text is translated.
  Route* given = DialogHelper::showWarningDialog(instance, "content", [] {}, "title",
                                                 {.confirmTitle = QStringLiteral("OK"), .onCancel = [] {}});
  EXPECT_EQ(button(given, "confirm")->text(), "OK");
  EXPECT_EQ(button(given, "cancel")->text(), cancelZh);

  // Left unset, the confirm text is the translated Continue; title and content appear exactly as
  // passed.
  Route* byDefault = DialogHelper::showWarningDialog(instance, "content", [] {}, "title");
  EXPECT_EQ(button(byDefault, "confirm")->text(), continueZh);
  EXPECT_EQ(labelText(byDefault, "title"), "title");
  EXPECT_EQ(labelText(byDefault, "content"), "content");
}

TEST_F(DialogFixture, PromptClosesOnEveryTapButOnlyOkCallsBack) {
  enum class Tap { ok, closeIcon, panel, barrier, escape };
  const struct {
    const char* name;
    Tap tap;
    bool callsOnOk;
  } cases[] = {
      {"OK", Tap::ok, true},
      {"close icon", Tap::closeIcon, false},
      {"panel", Tap::panel, false},
      {"dimmed layer", Tap::barrier, false},
      {"Escape", Tap::escape, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    bool openAtCall = false;
    // Declared before the call so the callback, capturing by reference, sees the route once
    // textPromptDialog has returned; openAtCall is true only if the dialog is still open when onOk
    // runs.
    QPointer<Route> route;
    route = DialogHelper::textPromptDialog(
        instance,
        [&] {
          ++calls;
          openAtCall = route && route->isActive();
        },
        "message", "title");
    switch (c.tap) {
      case Tap::ok:
        QTest::mouseClick(button(route, "ok"), Qt::LeftButton);
        break;
      case Tap::closeIcon:
        QTest::mouseClick(button(route, "close"), Qt::LeftButton);
        break;
      case Tap::panel:
        // A click at (4, 4) on the panel closes the prompt like the other taps but calls nothing.
        QTest::mouseClick(route->content(), Qt::LeftButton, {}, QPoint(4, 4));
        break;
      case Tap::barrier:
        tapBarrier(route);
        break;
      case Tap::escape:
        QTest::keyClick(route, Qt::Key_Escape);
        break;
    }
    // Only the OK tap calls back, and just once.
    EXPECT_EQ(calls, c.callsOnOk ? 1 : 0);
    if (c.callsOnOk) {
      EXPECT_TRUE(openAtCall);  // onOk first, then the close
    }
    EXPECT_FALSE(route && route->isActive());
  }
}

TEST_F(DialogFixture, PromptTitleTakesAtMostThreeLines) {
  // Eight repeats are far wider than three lines of the panel can hold, so the label keeps three
  // lines, ends the shown text with the character checked below, and stays within 2 px of three
  // line spacings.
  const QString title = QStringLiteral("A title far longer than the panel is wide, ").repeated(8);
  Route* route = DialogHelper::textPromptDialog(instance, [] {}, "message", title);
  auto* label = route->content()->findChild<BalancedLabel*>(QStringLiteral("title"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->shownLines().size(), 3);
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
  const int lineHeight = QFontMetrics(label->font()).lineSpacing();
  EXPECT_LE(label->height(), 3 * lineHeight + 2);
  EXPECT_GE(label->height(), 3 * lineHeight - 2);
}

TEST_F(DialogFixture, PromptOkClosesItsOwnDialogNotOneItsCallbackOpened) {
  Route* next = nullptr;
  // The callback opens a warning while the prompt is still up, since onOk runs before the close.
  // The close must then take the prompt's own route, not whatever is on top, leaving home plus the
  // warning.
  Route* prompt = DialogHelper::textPromptDialog(
      instance, [&] { next = DialogHelper::showWarningDialog(instance, "next", [] {}, "title"); }, "message", "title");
  QTest::mouseClick(button(prompt, "ok"), Qt::LeftButton);
  EXPECT_EQ(navigator.routeCount(), 2);
  EXPECT_EQ(navigator.currentRoute(), next);
}

// A tap outside or on the panel closes none of them; Escape closes only the
// warning, whose close icon it presses (see above).
TEST_F(DialogFixture, OnlyCodeClosesTheLoadingAndProgressDialogs) {
  zr::Observable<double> share;
  zr::Observable<QString> message;
  const struct {
    const char* name;
    std::function<Route*()> open;
    bool escapeCloses;
  } cases[] = {
      {"loading", [&] { return DialogHelper::showLoading(instance, "text"); }, false},
      {"progress", [&] { return DialogHelper::linearProgressDialog(instance, share, message, "title"); }, false},
      {"warning", [&] { return DialogHelper::showWarningDialog(instance, "content", [] {}, "title"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<Route> route = c.open();
    // Neither the dimmed-layer click nor the panel click closes any of the three; each stays
    // active and on top.
    tapBarrier(route);
    QTest::mouseClick(route->content(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(route->isActive());
    EXPECT_EQ(navigator.currentRoute(), route);
    QTest::keyClick(route, Qt::Key_Escape);
    // Escape closes only the warning; the others stay and are popped by hand, so each case ends
    // with the home page alone.
    EXPECT_EQ(route && route->isActive(), !c.escapeCloses);
    if (route && route->isActive()) navigator.pop();
    EXPECT_EQ(navigator.routeCount(), 1);
  }
  // The system back leaves the two that refuse it; the warning goes.
  Route* loading = DialogHelper::showLoading(instance);
  // The system back returns false on the loading dialog and leaves it active; the progress dialog
  // pushed above it does the same.
  EXPECT_FALSE(navigator.maybePop());
  EXPECT_TRUE(loading->isActive());
  Route* progress = DialogHelper::linearProgressDialog(instance, share, message, "title");
  EXPECT_FALSE(navigator.maybePop());
  EXPECT_TRUE(progress->isActive());
  DialogHelper::showWarningDialog(instance, "content", [] {}, "title");
  // The warning pushed above them accepts the system back.
  EXPECT_TRUE(navigator.maybePop());
}

TEST_F(DialogFixture, LoadingWithoutTextKeepsItsFixedBoxInTheMiddle) {
  Route* route = DialogHelper::showLoading(instance);
  auto* dialog = qobject_cast<LoadingDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->text().isEmpty());
  // Centred with the integer half of the difference between window and box sizes on each axis.
  EXPECT_EQ(dialog->geometry(), QRect((TestWindow::kWidth - LoadingDialog::kWidth) / 2,
                                      (TestWindow::kHeight - LoadingDialog::kHeight) / 2, LoadingDialog::kWidth,
                                      LoadingDialog::kHeight));
}

TEST_F(DialogFixture, ALoadingTextWiderThanTheBoxStaysOnOneLineInTheMiddle) {
  const QString text = QStringLiteral("Loading data...");
  Route* route = DialogHelper::showLoading(instance, text);
  auto* dialog = qobject_cast<LoadingDialog*>(route->content());
  ASSERT_NE(dialog, nullptr);
  // Runs the layout now so the label has its final width before it is measured.
  dialog->layout()->activate();
  auto* label = dialog->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  const QFontMetrics metrics(label->font());
  // A guard: if the font made the text fit the box, the test would prove nothing.
  ASSERT_GT(metrics.horizontalAdvance(text), LoadingDialog::kWidth) << "the case needs a text wider than the box";
  // The label grows past the box to hold the whole text on one unwrapped line, while the dialog
  // keeps its fixed height and stays centred within 1 px.
  EXPECT_GE(label->width(), metrics.horizontalAdvance(text));
  EXPECT_FALSE(label->wordWrap());
  EXPECT_LT(label->heightForWidth(label->width()), 2 * metrics.lineSpacing()) << "one line";
  EXPECT_EQ(dialog->height(), LoadingDialog::kHeight);
  EXPECT_NEAR(dialog->geometry().center().x(), TestWindow::kWidth / 2, 1);
}

struct ProgressFixture : DialogFixture {
  // The share starts at 0, and finished counts the calls of the onFinish that open() passes.
  zr::Observable<double> share{0.0};
  zr::Observable<QString> message;
  int finished = 0;

  Route* open() {
    return DialogHelper::linearProgressDialog(instance, share, message, "title", [this] { ++finished; });
  }
  LinearProgressDialog* dialog(Route* route) { return qobject_cast<LinearProgressDialog*>(route->content()); }
};

TEST_F(ProgressFixture, OnFinishRunsInATaskAfterTheShareReachesOne) {
  Route* route = open();
  // runPending runs the queued tasks; at 0 and at 0.5 none of them calls onFinish, though the bar
  // shows 0.5.
  clock.runPending();
  EXPECT_EQ(finished, 0);

  share.set(0.5);
  clock.runPending();
  EXPECT_EQ(finished, 0);
  EXPECT_DOUBLE_EQ(dialog(route)->shownProgress(), 0.5);

  share.set(1.0);
  // Setting 1 only queues the check; onFinish runs at the next runPending, and the dialog stays
  // open afterwards.
  EXPECT_EQ(finished, 0);  // not from inside the change
  clock.runPending();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(route->isActive());  // the dialog never closes itself
}

TEST_F(ProgressFixture, AMessageChangeAtOneCallsNothingAndANewShareAtOneCallsAgain) {
  share.set(1.0);
  Route* route = open();
  clock.runPending();
  // A share already at 1 when the dialog opens still finishes, in the first task.
  EXPECT_EQ(finished, 1);  // already at one when it opened

  message.set("Loading presets");
  clock.runPending();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(dialog(route)->shownMessage(), "Loading presets");

  // A refresh of the share at 1 calls onFinish again, as does any value above 1: 1.5 brings the
  // count to 3.
  share.refresh();
  clock.runPending();
  EXPECT_EQ(finished, 2);
  share.set(1.5);  // past one counts too
  clock.runPending();
  EXPECT_EQ(finished, 3);
}

TEST_F(ProgressFixture, AMessageThatWrapsKeepsTheDialogCentred) {
  Route* route = open();
  const int before = route->content()->height();
  message.set(QStringLiteral("Reading the presets of the device, one after the other, ").repeated(4));
  // Delivers the posted layout requests so the panel has resized for the wrapped message.
  QCoreApplication::sendPostedEvents();
  const QRect panel = route->content()->geometry();
  EXPECT_GT(panel.height(), before);
  // A taller panel with the same centre: the dialog re-centres vertically within 1 px.
  EXPECT_NEAR(panel.center().y(), TestWindow::kHeight / 2.0, 1.0);
}

TEST_F(ProgressFixture, ADialogClosedBeforeTheCheckNeverFinishes) {
  open();
  share.set(1.0);
  // Dismissed after the share hit 1 but before its queued check ran; neither that task nor a later
  // refresh calls onFinish.
  DialogHelper::dismiss(instance);
  clock.runPending();
  share.refresh();
  clock.runPending();
  EXPECT_EQ(finished, 0);
}

TEST_F(ProgressFixture, OnFinishMayDismissTheDialog) {
  // onFinish dismisses its own dialog from inside the task, and the route ends inactive.
  Route* route = DialogHelper::linearProgressDialog(instance, share, message, "title", [this] {
    ++finished;
    DialogHelper::dismiss(instance);
  });
  share.set(1.0);
  clock.runPending();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(route->isActive());
}

TEST_F(ProgressFixture, TheObservablesMayGoBeforeTheDialog) {
  auto ownShare = std::make_unique<zr::Observable<double>>(0.3);
  auto ownMessage = std::make_unique<zr::Observable<QString>>(QStringLiteral("step"));
  Route* route = DialogHelper::linearProgressDialog(instance, *ownShare, *ownMessage, "title");
  // Both observables are destroyed while the dialog is open; the queued tasks still run, and the
  // dialog keeps showing the last values, 0.3 and step.
  ownShare.reset();
  ownMessage.reset();
  clock.runPending();
  EXPECT_DOUBLE_EQ(dialog(route)->shownProgress(), 0.3);
  EXPECT_EQ(dialog(route)->shownMessage(), "step");
}

TEST(DialogWindows, ASettingsWindowsDialogOpensOnItsOwnNavigator) {
  qtTestApp();
  zr::VirtualClock clock;
  // Two windows on one virtual clock; the second is opened with the multi_window option at 800 ×
  // 600.
  TestWindow main(clock);
  TestWindow settings(clock, {QStringLiteral("multi_window")}, QSize(800, 600));

  // A dialog asked for on the settings window's instance lands on that window's navigator only.
  Route* route = DialogHelper::showWarningDialog(*settings.instance, "content", [] {}, "title");
  EXPECT_EQ(settings.navigator->routeCount(), 2);
  EXPECT_EQ(settings.navigator->currentRoute(), route);
  EXPECT_EQ(main.navigator->routeCount(), 1);

  DialogHelper::showLoading(*main.instance);
  // dismiss on one instance leaves the other window's loading dialog open.
  DialogHelper::dismiss(*settings.instance);
  EXPECT_EQ(settings.navigator->routeCount(), 1);
  EXPECT_EQ(main.navigator->routeCount(), 2);
}

TEST_F(DialogFixture, TheDialogsPicturesAreBundled) {
  // Each image name is read through the instance's assets and must load.
  for (const char* name : {WarningDialog::kCloseImage, WarningDialog::kWarningImage, PromptDialog::kOkBackgroundImage}) {
    EXPECT_TRUE(instance.assets().read(QString::fromLatin1(name)).ok()) << name;
  }
}
