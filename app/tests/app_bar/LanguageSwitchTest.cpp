// A language switch translates the whole connected main window again at once:
// after it, no text on show is still the old language's text of a key whose
// text in the new language differs.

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

// The text in `from` of every key whose text in `to` is another one.
std::set<QString> leftBehind(const QString& from, const QString& to) {
  std::set<QString> old;
  const auto& tables = ZrLocalizations::keys();
  for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
    for (auto key = table->cbegin(); key != table->cend(); ++key) {
      const QString before = zrTr(from, key.key());
      if (!before.trimmed().isEmpty() && zrTr(to, key.key()) != before) old.insert(before);
    }
  }
  return old;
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

struct Switch {
  const char* from;
  const char* to;
};

// The window is built in the first language, then switched to the second.
class LanguageSwitch : public ConnectedLibrarian, public ::testing::WithParamInterface<Switch> {
 protected:
  void SetUp() override {
    instance().locale().set(QString::fromLatin1(GetParam().from));
    ConnectedLibrarian::SetUp();
  }
};

TEST_P(LanguageSwitch, LeavesNoTextOfTheOldLanguageOnShowInTheMainWindow) {
  const QString from = QString::fromLatin1(GetParam().from);
  const QString to = QString::fromLatin1(GetParam().to);
  const auto before = shownTexts(*shown.navigator);
  for (const char16_t* seen : {u"Preset List", u"All", u"Manage", u"Preset Settings"})
    ASSERT_GE(before.count(zrTr(from, seen)), 1u) << zrTr(from, seen).toStdString() << ": the walk must see the window's texts";
  instance().locale().set(to);
  advance(100);

  const std::set<QString> old = leftBehind(from, to);
  const auto expectTranslated = [&](const char* view) {
    QStringList left;
    for (const auto& [text, where] : shownTexts(*shown.navigator)) {
      if (old.count(text) != 0) left << QStringLiteral("\"%1\" in %2").arg(text, where);
    }
    EXPECT_TRUE(left.isEmpty()) << view << ":\n" << left.join(QLatin1String("\n")).toStdString();
  };
  expectTranslated("the preset list");
  // The librarian's other tab, built before the switch.
  instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
  advance(100);
  expectTranslated("the IR list");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSwitch,
                         ::testing::Values(Switch{"en_US", "zh_CN"}, Switch{"en_US", "ja_JP"}, Switch{"zh_CN", "ja_JP"},
                                           Switch{"ja_JP", "en_US"}, Switch{"zh_CN", "en_US"}),
                         [](const auto& info) {
                           return std::string(info.param.from).substr(0, 2) + "To" + std::string(info.param.to).substr(0, 2);
                         });

}  // namespace
}  // namespace zr::test
