// Qt's own dialogs follow the language chosen from the application menu:
// the file pickers the librarian opens (Qt's file dialog, as the program
// opens it where the platform has none of its own) read their buttons and
// labels in 中文 and 日本語 after a switch, and in English again after a
// switch back. Qt's texts come from its catalogues (qt6-translations-l10n).

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "MainWindowMenu.h"
#include "common/l10n/QtTranslations.h"
#include "runtime/ui/DialogFilePicker.h"

namespace zr::test {
namespace {

struct Language {
  const char* locale;
  // What the picker's buttons and its "Look in:" label read.
  const char* open;    // the import's files
  const char* choose;  // the export's folder
  const char* cancel;
  const char* lookIn;
};

class QtDialogsLanguage : public MainWindowMenu {
 protected:
  QtDialogsLanguage() {
    picker->dialogs = std::make_shared<zr::DialogFilePicker>(shown.navigator.get(), false);
    // As the main window does.
    installQtTranslations(instance());
  }
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    // Manage mode, the first row ticked: the toolbar's import and export act on it.
    click(panel().manageButton());
    clickRow(0);
  }

  // Opens the picker behind toolbar button `key`: the dialog, or null.
  QFileDialog* openPicker(const char* key) {
    click(panel().toolbarButton(QString::fromLatin1(key)));
    const auto dialogs = shown.navigator->findChildren<QFileDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
  }
  void cancel(QFileDialog& dialog) {
    QPointer<QFileDialog> open = &dialog;
    QWidget* button = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    advance(100);
    EXPECT_TRUE(open.isNull());
  }
};

TEST_F(QtDialogsLanguage, TheFilePickersReadInTheLanguageChosenFromTheMenu) {
  ASSERT_FALSE(qtCatalogueFile(qtTranslationsFolder(), u"zh_CN").isEmpty())
      << "Qt's catalogues are missing from " << qtTranslationsFolder().toStdString()
      << ": install qt6-translations-l10n (scripts/setup.sh)";
  // Back to English last.
  for (const Language& language : {Language{"zh_CN", "打开(&O)", "选择(&C)", "取消", "查找范围："},
                                   Language{"ja_JP", "開く(&O)", "選択(&C)", "キャンセル", "アドレス:"},
                                   Language{"en_US", "&Open", "&Choose", "Cancel", "Look in:"}}) {
    SCOPED_TRACE(language.locale);
    switchLanguage(QString::fromLatin1(language.locale));
    for (const auto& [key, accept] : {std::pair{"Import Preset", language.open}, {"Export Preset", language.choose}}) {
      SCOPED_TRACE(key);
      QFileDialog* dialog = openPicker(key);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->labelText(QFileDialog::Accept).toStdString(), accept);
      EXPECT_EQ(dialog->labelText(QFileDialog::Reject).toStdString(), language.cancel);
      EXPECT_EQ(dialog->labelText(QFileDialog::LookIn).toStdString(), language.lookIn);
      cancel(*dialog);
    }
  }
}

}  // namespace
}  // namespace zr::test
