// Toasts on an offscreen window in virtual time: one at a time, two seconds
// each, rising and fading on the clock, never wider than the window allows.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPointer>

#include "WindowFixture.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"

namespace {

// show() returns the toast the instance now shows. It is held in a QPointer because a toast that
// leaves is deleted and the pointer then becomes null.
struct ToastFixture : WindowFixture {
  QPointer<ToastWidget> show(const QString& text, ToastMessageType type = ToastMessageType::success) {
    Toast::showToast(instance, text, type);
    return Toast::current(instance);
  }

  // Top of the bar when it rests at `alignment` (-1 top edge, 1 bottom edge).
  static int barTopAt(double alignment, int windowHeight = TestWindow::kHeight) {
    // Maps alignment -1..1 linearly onto 0..(windowHeight - kBarHeight): -1 gives 0, 1 gives
    // windowHeight - kBarHeight, and 0 gives the middle, rounded.
    return static_cast<int>(std::lround((windowHeight - ToastWidget::kBarHeight) * (1.0 + alignment) / 2.0));
  }
};

// The null check comes first, since a removed toast may already be deleted.
bool isOnScreen(const QPointer<ToastWidget>& toast) { return toast && toast->isVisible(); }

}  // namespace

TEST_F(ToastFixture, ToastLeavesAfterTwoSeconds) {
  QPointer<ToastWidget> toast = show("Copy Success");
  ASSERT_TRUE(isOnScreen(toast));
  // The boundary is exact: the toast is still shown at kShowMs - 1 and gone at kShowMs.
  clock.advance(Toast::kShowMs - 1);
  EXPECT_TRUE(isOnScreen(toast));
  clock.advance(1);
  EXPECT_FALSE(isOnScreen(toast));
  EXPECT_EQ(Toast::current(instance), nullptr);
}

TEST_F(ToastFixture, ANewToastReplacesTheOldOneAndKeepsItsFullTime) {
  QPointer<ToastWidget> first = show("first");
  clock.advance(1500);
  // Shown at 1500 ms, 500 ms before the first toast's time would end.
  QPointer<ToastWidget> second = show("second", ToastMessageType::warning);
  EXPECT_FALSE(isOnScreen(first));
  EXPECT_EQ(Toast::current(instance), second);

  clock.advance(500);  // the first one's time is up: it removes nothing
  EXPECT_TRUE(isOnScreen(second));
  // Brings the time since the second toast appeared to kShowMs - 1, so it gets its own full time
  // and not the remainder of the first's.
  clock.advance(Toast::kShowMs - 500 - 1);
  EXPECT_TRUE(isOnScreen(second));
  clock.advance(1);
  EXPECT_FALSE(isOnScreen(second));
}

TEST_F(ToastFixture, ItFadesAndRisesInOverASecondThenRunsBack) {
  QPointer<ToastWidget> toast = show("System Overload", ToastMessageType::warning);
  EXPECT_EQ(toast->opacity(), 0.0);
  EXPECT_EQ(toast->barRect().top(), barTopAt(ToastWidget::kHiddenAlignment));

  double last = 0.0;
  // Opacity must rise at every 100 ms step of the first second, ending at exactly 1 with the bar
  // at its shown position.
  for (int ms = 100; ms <= 1000; ms += 100) {
    clock.advance(100);
    EXPECT_GT(toast->opacity(), last) << "at " << ms << " ms";
    last = toast->opacity();
  }
  EXPECT_EQ(toast->opacity(), 1.0);
  EXPECT_EQ(toast->barRect().top(), barTopAt(ToastWidget::kShownAlignment));

  // For the rest of the second second it falls at each step.
  for (int ms = 1100; ms < 2000; ms += 100) {
    clock.advance(100);
    EXPECT_LT(toast->opacity(), last) << "at " << ms << " ms";
    last = toast->opacity();
  }
  // A top below the shown position means the bar is moving back towards its hidden edge.
  EXPECT_GT(toast->barRect().top(), barTopAt(ToastWidget::kShownAlignment));
}

TEST_F(ToastFixture, TheSameTextAgainStartsOverFromTransparent) {
  show("Copy Success");
  clock.advance(1000);
  // Showing the same text again restarts both the fade, from 0, and the full showing time.
  QPointer<ToastWidget> again = show("Copy Success");
  EXPECT_EQ(again->opacity(), 0.0);
  clock.advance(Toast::kShowMs - 1);
  EXPECT_TRUE(isOnScreen(again));
}

TEST_F(ToastFixture, TheBarIsAsWideAsItsMessageUpToItsLimitAndCentred) {
  const struct {
    const char* name;
    int windowWidth;
    QString message;
    bool fills;  // reaches the largest width
  } cases[] = {
      {"short message", 1400, "Copy Success", false},
      {"long message", 1400, QString(300, QChar('W')), true},
      {"long message in a narrow window", 600, QString(80, QChar('W')), true},
      {"line breaks become spaces", 1400, "two\nlines", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    navigator.resize(c.windowWidth, TestWindow::kHeight);
    QPointer<ToastWidget> toast = show(c.message);
    clock.advance(1000);
    // The widest bar is 85% of the window plus 16, truncated. For example, 1400 gives 1190 + 16 =
    // 1206, and 600 gives 510 + 16 = 526.
    const int largest = static_cast<int>(c.windowWidth * 0.85 + 16);
    const QRect bar = toast->barRect();
    EXPECT_EQ(bar.height(), ToastWidget::kBarHeight);
    EXPECT_LE(bar.width(), largest);
    // The bar reaches that width exactly when the case's message is long enough to fill it.
    EXPECT_EQ(bar.width() == largest, c.fills);
    // Centred to within a pixel.
    EXPECT_NEAR(bar.center().x(), c.windowWidth / 2.0, 1.0);
    // A line break in the message is not carried into the text shown.
    EXPECT_FALSE(toast->shownText().contains('\n'));
  }
}

TEST_F(ToastFixture, AMessageWiderThanTheBarIsCutAtItsEnd) {
  const QString message = QStringLiteral("The presets you selected contain 3rd party IR files, ") +
                          QStringLiteral("which won't be imported with the presets. ").repeated(6);
  QPointer<ToastWidget> toast = show(message);
  EXPECT_EQ(toast->message(), message);
  ASSERT_TRUE(toast->shownText().endsWith(QChar(0x2026)));
  // The message itself is kept whole. The shown text, minus its ellipsis, is a prefix of it.
  EXPECT_TRUE(message.startsWith(toast->shownText().chopped(1)));

  const QFontMetrics metrics(sourceFont(instance.locale().value(), TextSizeScale::kThemeTextSize));
  // Room for the text is the widest bar minus the padding on both sides, the icon and the gap
  // between them.
  const int room = static_cast<int>(TestWindow::kWidth * 0.85 + 16) - 2 * ToastWidget::kPadding -
                   ToastWidget::kIconSize - ToastWidget::kGap;
  EXPECT_LE(metrics.horizontalAdvance(toast->shownText()), room);
}

TEST_F(ToastFixture, TheToastLetsTheMouseThroughToThePageBelow) {
  QPointer<ToastWidget> toast = show("Copy Success");
  clock.advance(1000);
  const QPoint onBar = toast->barRect().center();
  // The point is on the bar, yet the child found there is the home page, so the toast takes no
  // mouse input.
  EXPECT_EQ(navigator.childAt(onBar), window.home);
}

TEST_F(ToastFixture, TheToastStaysAboveADialogOpenedAfterIt) {
  QPointer<ToastWidget> toast = show("Copy Success");
  navigator.push(new QWidget);
  const QObjectList& children = navigator.children();
  // The toast is kept as the navigator's last child, so it paints above the page pushed after it.
  EXPECT_EQ(children.indexOf(toast), children.size() - 1);
}

// Each ExToast form shows its text as the current toast.
TEST_F(ToastFixture, ExToastFormsShowTheirText) {
  ExToast{"saved"}.showToast(instance);
  EXPECT_EQ(Toast::current(instance)->message(), "saved");
  ExToast{"overload"}.showWarningToast(instance);
  EXPECT_EQ(Toast::current(instance)->message(), "overload");
  ExToast{"deleted"}.showDeleteToast(instance);
  EXPECT_EQ(Toast::current(instance)->message(), "deleted");
}

TEST_F(ToastFixture, EveryKindsIconIsBundled) {
  for (ToastMessageType type : {ToastMessageType::success, ToastMessageType::delete_, ToastMessageType::warning}) {
    // Each kind's icon path must be readable from the instance's assets.
    EXPECT_TRUE(instance.assets().read(QString::fromLatin1(Toast::iconOf(type))).ok()) << Toast::iconOf(type);
  }
}
