// A language switch translates the whole connected main window again at once:
// after it, no text on show is still the English text of a key whose
// translation in the new language differs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <map>
#include <set>

#include "../main_window/LibrarianFixture.h"
#include "common/l10n/localizations.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

// The English text of every key whose text in `locale` is another one.
std::set<QString> englishLeftBehindIn(const QString& locale) {
  std::set<QString> english;
  const auto& tables = ZrLocalizations::keys();
  for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
    for (auto key = table->cbegin(); key != table->cend(); ++key) {
      const QString shownInEnglish = zrTr(u"en_US", key.key());
      if (!shownInEnglish.trimmed().isEmpty() && zrTr(locale, key.key()) != shownInEnglish)
        english.insert(shownInEnglish);
    }
  }
  return english;
}

// A preset row shows the device's data: the preset's name, and its style as
// stored with the style names untranslated.
bool isPresetData(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const ZrPresetItem*>(w) != nullptr) return true;
  }
  return false;
}

// Every text a widget on show presents, with where it is.
std::multimap<QString, QString> shownTexts(const QWidget& root) {
  std::multimap<QString, QString> texts;
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(const_cast<QWidget*>(&root));
  for (QWidget* w : widgets) {
    if (!w->isVisible() || isPresetData(w)) continue;
    const QString where = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    const auto add = [&](const QString& text) {
      if (!text.isEmpty()) texts.emplace(text, where);
    };
    add(w->toolTip());
    add(w->accessibleName());
    if (auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    if (auto* field = qobject_cast<QLineEdit*>(w)) add(field->placeholderText());
    if (auto* tab = qobject_cast<ZrToggleButton*>(w)) add(tab->label());
    if (auto* dropdown = qobject_cast<DropdownSearchField*>(w)) {
      add(dropdown->shownText());
      for (const QString& item : dropdown->menuTexts()) add(item);
    }
  }
  return texts;
}

class LanguageSwitch : public ConnectedLibrarian, public ::testing::WithParamInterface<const char*> {};

TEST_P(LanguageSwitch, LeavesNoEnglishTextOnShowInTheMainWindow) {
  ASSERT_EQ(instance().locale().value(), QStringLiteral("en_US"));
  const auto before = shownTexts(*shown.navigator);
  for (const char* seen : {"Preset List", "All", "Manage", "Preset Settings"})
    ASSERT_GE(before.count(QString::fromLatin1(seen)), 1u) << seen << ": the walk must see the window's texts";
  const QString locale = QString::fromLatin1(GetParam());
  instance().locale().set(locale);
  advance(100);

  const std::set<QString> english = englishLeftBehindIn(locale);
  const auto expectTranslated = [&](const char* view) {
    QStringList left;
    for (const auto& [text, where] : shownTexts(*shown.navigator)) {
      if (english.count(text) != 0) left << QStringLiteral("\"%1\" in %2").arg(text, where);
    }
    EXPECT_TRUE(left.isEmpty()) << view << ":\n" << left.join(QLatin1String("\n")).toStdString();
  };
  expectTranslated("the preset list");
  // The librarian's other tab, built before the switch.
  instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
  advance(100);
  expectTranslated("the IR list");
}

INSTANTIATE_TEST_SUITE_P(EachOtherLanguage, LanguageSwitch, ::testing::Values("zh_CN", "ja_JP"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
}  // namespace zr::test
