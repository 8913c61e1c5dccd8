// Return, the keypad's Enter and Escape in every dialog and sheet, typed as
// the window system delivers them: to the widget holding the keyboard, or
// to the window when none does.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "ToolkitWindow.h"
#include "runtime/DialogSeam.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

// Counts the presses of Return and Enter that reach the window.
struct ReturnWatch : QObject {
  int seen = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ++seen;
    return false;
  }
};

struct DialogKeysTest : ToolkitWindow {
  DialogKeysTest() { navigator.installEventFilter(&watch); }
  ~DialogKeysTest() override { navigator.removeEventFilter(&watch); }

  QWidget* keyboard() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &navigator;
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(keyboard(), key, modifiers); }
  // A press that a held key repeats.
  void pressRepeated(Qt::Key key) {
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(keyboard(), &repeat);
  }
  // Clicks into the field `name` of the dialog on `route` and types `text`
  // over its text.
  void typeInto(zr::Route* route, const char* name, const QString& text) {
    auto* field = route->content()->findChild<ZrTextField*>(QLatin1String(name));
    ASSERT_NE(field, nullptr) << name;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }
  QAbstractButton* button(zr::Route* route, const char* name) {
    return route->content()->findChild<QAbstractButton*>(QLatin1String(name));
  }
  static bool isOpen(const QPointer<zr::Route>& route) { return route && route->isActive(); }

  ReturnWatch watch;
  std::vector<QString> answers;
};

// A dialog as the application opens it; its answers go to `answers`.
struct DialogCase {
  const char* name;
  std::function<zr::Route*(DialogKeysTest&)> open;
  // The name field typed into first; null: a dialog without one.
  const char* field;
  // What Return answers; null: Return answers nothing (a choice).
  const char* confirmed;
  // Whether OK refuses an empty name (with the warning toast).
  bool refusesEmptyName = false;
};

const std::vector<DialogCase> kDialogs{
    {"Rename preset",
     [](DialogKeysTest& t) {
       return ZrAlertWidget::showReNameAlert(t.instance, "05-B", "Rename", "Crunch", "Rock",
                                             [&t](const QString& name, const QString& style) {
                                               t.answers.push_back(name + QLatin1Char('/') + style);
                                             });
     },
     "name", "Crunch Three/Rock", true},
    {"Rename IR or clone",
     [](DialogKeysTest& t) {
       return ZrAlertWidget::getIRReName(t.instance, "IR file name", "Rename IR", "Cab A", "IR file number", "03",
                                         [&t](const QString& name) { t.answers.push_back(name); });
     },
     "name", "Crunch Three", true},
    {"Save As",
     [](DialogKeysTest& t) {
       return ZrAlertWidget::showPresetSaveWindow(t.instance, "Save As", "Crunch", 17,
                                                  [&t](int slot, const QString& name) {
                                                    t.answers.push_back(QString::number(slot) + QLatin1Char(' ') + name);
                                                  });
     },
     "name", "17 Crunch Three"},
    {"warning with OK only",
     [](DialogKeysTest& t) {
       return DialogHelper::showWarningDialog(
           t.instance, "Data transfer timeout.", [&t] { t.answers.push_back(QStringLiteral("OK")); }, "Warning",
           {.confirmTitle = QStringLiteral("OK")});
     },
     nullptr, "OK"},
    {"information",
     [](DialogKeysTest& t) {
       return DialogHelper::textPromptDialog(
           t.instance, [&t] { t.answers.push_back(QStringLiteral("OK")); }, "Wrong file.", "Warning");
     },
     nullptr, "OK"},
    {"save question",
     [](DialogKeysTest& t) {
       return DialogHelper::showWarningDialog(
           t.instance, "Previous preset has been changed, do you want to save the preset?",
           [&t] { t.answers.push_back(QStringLiteral("Save")); }, "Save",
           {.onCancel = [&t] { t.answers.push_back(QStringLiteral("Cancel")); }});
     },
     nullptr, nullptr},
};

// Return and Enter press the confirming button once and go no further; the
// keys typed next do not reach a name field that is gone. In the save
// question they pick no answer, and Escape closes it as its close icon
// does, without an answer.
TEST_F(DialogKeysTest, ReturnAndEnterConfirmExceptWhereThereIsAChoice) {
  for (const DialogCase& dialog : kDialogs) {
    for (const SubmitKey& submit : kSubmitKeys) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + submit.name);
      answers.clear();
      watch.seen = 0;
      QPointer<zr::Route> route = dialog.open(*this);
      clock.advance(AlertSheet::kSlideMs);
      if (dialog.field != nullptr) {
        ASSERT_NO_FATAL_FAILURE(typeInto(route, dialog.field, QStringLiteral("Crunch Three")));
      }
      press(submit.key, submit.modifiers);
      press(Qt::Key_5);
      EXPECT_EQ(watch.seen, 0);
      if (dialog.confirmed != nullptr) {
        EXPECT_EQ(answers, std::vector<QString>{QString::fromLatin1(dialog.confirmed)});
        EXPECT_FALSE(isOpen(route));
        continue;
      }
      ASSERT_TRUE(isOpen(route));
      press(Qt::Key_Escape);
      EXPECT_TRUE(answers.empty());
      EXPECT_FALSE(isOpen(route));
    }
  }
  EXPECT_EQ(navigator.routeCount(), 1);
}

// A question asked through the dialogs' seam hears Escape as a close, as
// from its close icon: neither "Continue" nor "Cancel". A held Escape's
// repeats and Escape with a modifier close nothing; nor does Escape while a
// dialog opened later is on top.
TEST_F(DialogKeysTest, EscapeOnASeamQuestionIsItsCloseIcon) {
  zr::installDialogSeam(instance);
  const zr::DialogSeam& seam = instance.singletons().get<zr::DialogSeam>();
  enum class Input { close, escape, cancel };
  const struct {
    const char* name;
    Input input;
    const char* heard;
  } cases[] = {
      {"close icon", Input::close, "closed"},
      {"Escape", Input::escape, "closed"},
      {"Cancel", Input::cancel, "cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    seam.ask(
        QStringLiteral("Paste"), QStringLiteral("Are you sure to overwrite the selected preset?"),
        [this] { answers.push_back(QStringLiteral("continued")); },
        [this] { answers.push_back(QStringLiteral("cancelled")); },
        [this] { answers.push_back(QStringLiteral("closed")); });
    QPointer<zr::Route> route = navigator.currentRoute();
    pressRepeated(Qt::Key_Escape);
    press(Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_TRUE(isOpen(route));
    // A dialog above it takes Escape for itself.
    QPointer<zr::Route> above = DialogHelper::showLoading(instance, QStringLiteral("Loading data..."));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(route, &escape);
    ASSERT_TRUE(isOpen(route));
    above->remove();
    switch (c.input) {
      case Input::close:
        QTest::mouseClick(button(route, "close"), Qt::LeftButton);
        break;
      case Input::escape:
        press(Qt::Key_Escape);
        break;
      case Input::cancel:
        QTest::mouseClick(button(route, "cancel"), Qt::LeftButton);
        break;
    }
    clock.runPending();
    EXPECT_FALSE(isOpen(route));
    EXPECT_EQ(answers, std::vector<QString>{QString::fromLatin1(c.heard)});
  }
  EXPECT_EQ(navigator.routeCount(), 1);
}

// A held Return's repeats press nothing (the press that began it may have
// answered the dialog before); neither does Return when the confirming
// button is disabled, and an empty name is refused as by a click.
TEST_F(DialogKeysTest, RepeatsADisabledButtonAndAnEmptyNamePressNothing) {
  for (const DialogCase& dialog : kDialogs) {
    if (dialog.confirmed == nullptr) continue;
    SCOPED_TRACE(dialog.name);
    answers.clear();
    QPointer<zr::Route> route = dialog.open(*this);
    clock.advance(AlertSheet::kSlideMs);
    pressRepeated(Qt::Key_Return);
    QAbstractButton* confirm = nullptr;
    for (const char* name : {"ok", "save", "confirm"}) {
      if (confirm == nullptr) confirm = button(route, name);
    }
    ASSERT_NE(confirm, nullptr);
    confirm->setEnabled(false);
    press(Qt::Key_Return);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(isOpen(route));
    route->remove();
  }
  for (const DialogCase& dialog : kDialogs) {
    if (!dialog.refusesEmptyName) continue;
    SCOPED_TRACE(std::string(dialog.name) + ", empty name");
    answers.clear();
    // The last toast has gone.
    clock.advance(10000);
    ASSERT_EQ(Toast::current(instance), nullptr);
    QPointer<zr::Route> route = dialog.open(*this);
    clock.advance(AlertSheet::kSlideMs);
    ASSERT_NO_FATAL_FAILURE(typeInto(route, dialog.field, QString()));
    QTest::keyClick(keyboard(), Qt::Key_Delete);
    press(Qt::Key_Return);
    EXPECT_TRUE(answers.empty());
    EXPECT_NE(Toast::current(instance), nullptr);
    ASSERT_TRUE(isOpen(route));
    route->remove();
  }
}

}  // namespace
