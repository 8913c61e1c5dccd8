// A language switch from the application menu translates every open window
// again at once: after it, no text on show in the main window or in any
// settings window is still the old language's text of a key (or a model
// description) that the new language words otherwise, no text is cut by
// the box that draws it, and none is laid out badly (a line ending inside a
// word, a text cut beside unused room, a label against its value); a
// warning and Save As opened after the switch read in the new language,
// uncut and well laid out.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "MainWindowMenu.h"
#include "../support/ShownTexts.h"
#include "common/l10n/localizations.h"
#include "model/ZrModelManagerCenter.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"
#include "pages/main_window/preset_settings/PresetSettingsbody.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

struct Switch {
  const char* from;
  const char* to;
};

// The main window is built in the first language with every settings
// window open and an IR module selected, then switched to the second one.
class LanguageSwitch : public MainWindowMenu, public ::testing::WithParamInterface<Switch> {
 protected:
  void SetUp() override {
    instance().locale().set(from());
    service = serveSettingsWindows(harness, mainWindow);
    ZrMultiWindowManager::of(instance());
    ConnectedLibrarian::SetUp();
  }
  void TearDown() override { service->closeAll(); }

  QString from() const { return QString::fromLatin1(GetParam().from); }
  QString to() const { return QString::fromLatin1(GetParam().to); }

  void openEverySettingsWindow() {
    for (int entry : {kGlobalSettings, kGlobalEQ, kFirmwareUpdate, kAbout}) chooseFromMenu(entry);
    click(&page->findChild<ZrPresetSettingWidget*>()->settingsButton());
    // Their devices arrive.
    advance(1000);
    ASSERT_EQ(service->subWindowIds().size(), 5);
    for (int id : service->subWindowIds()) ASSERT_TRUE(QTest::qWaitForWindowExposed(service->window(id)));
  }
  // Puts an IR module second in the chain and selects it by a click.
  void selectIrModule() {
    auto& chain = instance().controllers().find<EffectController>();
    chain.coverEffect(chain.newEffect(QStringLiteral("IR")), 1);
    advance(500);
    auto& view = *static_cast<ZrEffectChainWidget*>(page->chainEditor());
    EffectItem* module = view.items().at(1);
    click(module, module->pictureRect().center());
    const auto& editor = *static_cast<ZrAlgorithmModelEdit*>(page->modelEditor());
    ASSERT_NE(editor.importButton(), nullptr);
    ASSERT_NE(editor.description(), nullptr);
  }
  PresetSettingsbody& presetSettings() {
    const int id = ZrMultiWindowManager::of(instance()).windowInfos().at(WindowKey::patchSettings).windowId;
    return *static_cast<PresetSettingsbody*>(
        service->window(id)->findChild<ZrGlobalSettingWindow*>()->body());
  }

  // Every window: the main window's, then each settings window, by name.
  std::vector<std::pair<QString, const QWidget*>> windows() {
    std::vector<std::pair<QString, const QWidget*>> all{{QStringLiteral("the main window"), shown.navigator.get()}};
    for (const auto& [key, info] : ZrMultiWindowManager::of(instance()).windowInfos()) {
      all.emplace_back(windowKeyText(key), service->window(info.windowId));
    }
    return all;
  }

  // The walk over every window (or the one named): nothing of `old` on
  // show, nothing cut.
  void expectOnlyTheNewLanguageUncut(const char* view, const QString& only = {}) {
    const std::set<QString> old =
        oldLanguageTexts(from(), to(), instance().singletons().get<ZrModelManagerCenter>());
    for (const auto& [name, root] : windows()) {
      if (!only.isEmpty() && name != only) continue;
      QStringList left;
      for (const auto& [text, where] : shownTexts(*root)) {
        if (old.count(text) != 0) left << QStringLiteral("\"%1\" in %2").arg(text, where);
      }
      EXPECT_TRUE(left.isEmpty()) << view << ", " << name.toStdString() << ", old texts:\n"
                                  << left.join(QLatin1String("\n")).toStdString();
      const QStringList cut = cutTexts(*root);
      EXPECT_TRUE(cut.isEmpty()) << view << ", " << name.toStdString() << ", cut texts:\n"
                                 << cut.join(QLatin1String("\n")).toStdString();
      const QStringList badly = badlyLaidTexts(*root);
      EXPECT_TRUE(badly.isEmpty()) << view << ", " << name.toStdString() << ", texts laid out badly:\n"
                                   << badly.join(QLatin1String("\n")).toStdString();
    }
  }

  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
};

TEST_P(LanguageSwitch, LeavesNoTextOfTheOldLanguageAndCutsNoTextInAnyWindow) {
  openEverySettingsWindow();
  selectIrModule();
  const auto before = shownTexts(*shown.navigator);
  for (const char16_t* seen : {u"Preset List", u"All", u"Manage", u"Preset Settings"})
    ASSERT_GE(before.count(zrTr(from(), seen)), 1u) << zrTr(from(), seen).toStdString() << ": the walk must see the window's texts";

  switchLanguage(to());
  advance(100);
  expectOnlyTheNewLanguageUncut("the preset list");

  // The librarian's other tab, built before the switch.
  for (ZrToggleButton* tab : page->presetList()->findChildren<ZrToggleButton*>()) {
    if (tab->index() == 1) click(tab);
  }
  advance(100);
  expectOnlyTheNewLanguageUncut("the IR list");

  // The warning of an export that could not write its file, opened in the
  // new language.
  const QTemporaryDir files;
  const QString unwritable = files.filePath(QStringLiteral("a file, not a folder"));
  QFile blocker(unwritable);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  picker->folder = unwritable;
  page->presetList()->startExport({1});
  // The IR module placed above changed the current preset: it is saved first.
  ASSERT_NE(topDialog(*shown.navigator), nullptr);
  dialogButton(topDialog(*shown.navigator), "confirm")->click();
  advance(1000);
  zr::Route* warning = topDialog(*shown.navigator);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->content()->findChild<QLabel*>(QStringLiteral("content"))->text(),
            zrTr(to(), u"1 preset file could not be written."));
  expectOnlyTheNewLanguageUncut("the export's warning", QStringLiteral("the main window"));
  dialogButton(warning, "confirm")->click();
  advance(100);

  // Save As, opened in the new language.
  auto& strip = *page->findChild<ZrPresetSettingWidget*>();
  click(&strip.saveAsButton());
  advance(AlertSheet::kSlideMs);
  ASSERT_NE(strip.saveDialog(), nullptr);
  expectOnlyTheNewLanguageUncut("Save As", QStringLiteral("the main window"));
  dialogButton(strip.saveDialog(), "cancel")->click();
  advance(100);

  // The Preset Settings window's pages, each built anew when shown.
  QTabBar& tabs = presetSettings().tabBar();
  for (int tab = 0; tab < tabs.count(); ++tab) {
    click(&tabs, tabs.tabRect(tab).center());
    advance(100);
    expectOnlyTheNewLanguageUncut(tabs.tabText(tab).toUtf8().constData(), windowKeyText(WindowKey::patchSettings));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSwitch,
                         ::testing::Values(Switch{"en_US", "zh_CN"}, Switch{"en_US", "ja_JP"}, Switch{"zh_CN", "ja_JP"},
                                           Switch{"ja_JP", "en_US"}, Switch{"zh_CN", "en_US"}),
                         [](const auto& info) {
                           return std::string(info.param.from).substr(0, 2) + "To" + std::string(info.param.to).substr(0, 2);
                         });

}  // namespace
}  // namespace zr::test
