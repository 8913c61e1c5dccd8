/*
 * Exercises ZrTextField on its own. It checks a TextInputRule applied to pastes and user edits but
 * not to text set by showText, and the modified flag that tells a user edit from the program's
 * text. It also checks that the cursor is drawn in kCursorColour, that the window's background
 * shows through the field, and that the focus-lost callback skips window deactivation.
 */
#include <QClipboard>
#include <QImage>
#include <QTest>

#include "ToolkitWindow.h"
#include "widgets/common/ui/ZrTextField.h"

namespace {

struct TextFieldTest : ToolkitWindow {
  // Each field is created under `home` with the given rule, at a fixed place, and shown.
  ZrTextField* field(TextInputRule rule) {
    auto* f = new ZrTextField(home);
    f->setInputRule(std::move(rule));
    f->setGeometry(20, 20, 200, 30);
    f->show();
    return f;
  }
};

TEST_F(TextFieldTest, APasteIsFilteredAndCutLikeTyping) {
  ZrTextField* f = field({isPrintableAscii, 16});
  f->setFocus(Qt::MouseFocusReason);
  // The rule drops the tab and the accented letter, and the rest is cut to 16 characters.
  QApplication::clipboard()->setText(QStringLiteral("Big\tLead\u00e9 Tone 2024 extra"));
  QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->text(), "BigLead Tone 202");
}

TEST_F(TextFieldTest, TheProgramsTextIsNotFilteredUntilTheUserEdits) {
  ZrTextField* f = field({isFileNameCharacter, 16});
  f->showText(QStringLiteral("A/B $ cabinet name!"));
  EXPECT_EQ(f->text(), "A/B $ cabinet name!");
  EXPECT_EQ(f->cursorPosition(), f->text().size());
  f->setFocus(Qt::MouseFocusReason);
  // The first user edit filters the whole text: Backspace removes "!", then the rule drops "/" and
  // "$", leaving two blanks together.
  QTest::keyClick(f, Qt::Key_Backspace);
  EXPECT_EQ(f->text(), "AB  cabinet name");
}

// Whether the user edited the text since the program's last one, also where
// the rule changed or refused the edit (a value field commits only then).
TEST_F(TextFieldTest, KnowsAnEditOfTheUserAlsoOneTheRuleChanged) {
  const struct {
    const char* name;
    const char* shown;
    const char* typed;
  } cases[] = {
      {"kept", "12", "7"},
      {"filtered", "12", "7x"},
      {"refused in a full field", "123", "9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZrTextField* f = field({isNumberCharacter, 3});
    f->showText(QString::fromLatin1(c.shown));
    f->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(f->isModified());
    QTest::keyClicks(f, QString::fromLatin1(c.typed));
    // A filtered or refused edit counts as modified too; showing the program's text again clears
    // the flag.
    EXPECT_TRUE(f->isModified());
    f->showText(QString::fromLatin1(c.shown));
    EXPECT_FALSE(f->isModified());
    delete f;
  }
}

TEST_F(TextFieldTest, DrawsItsCursorInTheThemesCursorColour) {
  ZrTextField* f = field({});
  f->showText(QStringLiteral("Lead"));
  f->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(f->isCursorShown());
  const QImage image = f->grab().toImage();
  const QRgb cursor = ZrTextField::kCursorColour;
  int found = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) found += image.pixel(x, y) == cursor ? 1 : 0;
  }
  // More than ten pixels exactly in the cursor colour must be found.
  EXPECT_GT(found, 10);
}

// The main window has a style sheet of its own (for its menus).
TEST_F(TextFieldTest, ShowsThePageThroughItUnderAWindowWithAStyleSheet) {
  home->setStyleSheet(QStringLiteral("QMenu { color: white; }"));
  QPalette dark = home->palette();
  dark.setColor(QPalette::Window, Qt::black);
  home->setPalette(dark);
  home->setAutoFillBackground(true);
  ZrTextField* f = field({});
  const QImage image = home->grab(f->geometry()).toImage();
  // A pixel 5 in from the field's right edge, at mid height, must be the window's black.
  EXPECT_EQ(QColor(image.pixel(image.width() - 5, image.height() / 2)), QColor(Qt::black));
}

TEST_F(TextFieldTest, TellsItsOwnerOfALossOfFocusButNotOfADeactivatedWindow) {
  ZrTextField* f = field({});
  int lost = 0;
  f->setOnFocusLost([&lost] { ++lost; });
  f->setFocus(Qt::MouseFocusReason);
  QWidget other;
  other.setGeometry(900, 0, 100, 100);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(lost, 0);
  navigator.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  EXPECT_TRUE(f->hasFocus());
  // Only this real loss of focus calls the callback.
  f->clearFocus();
  EXPECT_EQ(lost, 1);
}

}  // namespace
