/*
 * Checks the settings page rows. downboxEntries drops empty items and translates the rest.
 * downboxChoice picks the text to show, and downboxItemIndex maps a picked text back to its item
 * position. Dropdown rows report that position and show entries in the window's language. Switch
 * rows with one label share a ZrSwitchController in the instance's registry, slider rows format
 * their value, and the group box frames its child without clipping the title's glyphs. The fixture
 * places rows under home, opens a dropdown and clicks an entry, and finds a switch by its size.
 */
#include <QLabel>
#include <QTest>

#include <optional>
#include <utility>
#include <vector>

#include "../support/CaseName.h"
#include "ToolkitWindow.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/settings_page_widgets/DownboxItems.h"
#include "widgets/settings_page_widgets/ZrSwitchController.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"
#include "zr_components_package/ui/zr_slider.h"

namespace {

// Upper case stands in for translation, so shown entries differ from their keys.
QString upper(const QString& key) { return key.toUpper(); }

struct ChoiceCase {
  const char* what;
  QStringList items;
  int index;
  // When set, this text is shown whatever the index.
  std::optional<QString> selectName;
  QString expected;
};

class DownboxChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DownboxChoice, ShowsTheEntryAtTheIndexOrTheFirst) {
  const ChoiceCase& c = GetParam();
  // The index counts shown entries, not items: in {"a", "", "c"} index 2 falls past the two
  // entries, so "A" is shown.
  EXPECT_EQ(downboxChoice(downboxEntries(c.items, upper), c.index, c.selectName), c.expected);
}

// An index that falls outside the shown entries (below 0 too) shows the
// first one; with no entries at all the field is empty instead of reading
// past the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownboxChoice,
    ::testing::Values(ChoiceCase{"TheEntryAtTheIndex", {"a", "b", "c"}, 1, std::nullopt, "B"},
                      ChoiceCase{"AnIndexPastTheEntriesShowsTheFirst", {"a", "", "c"}, 2, std::nullopt, "A"},
                      ChoiceCase{"ANegativeIndexShowsTheFirst", {"a", "b"}, -1, std::nullopt, "A"},
                      ChoiceCase{"OnlyEmptyItemsShowNothing", {"", ""}, 0, std::nullopt, ""},
                      ChoiceCase{"NoItemsShowNothing", {}, 0, std::nullopt, ""},
                      ChoiceCase{"ASelectNameWins", {"a", "b"}, 0, QString("Custom"), "Custom"}),
    zr::test::CaseName{});

TEST(DownboxItems, APickedEntryFindsTheFirstItemByItselfOrItsTranslation) {
  const QStringList items{"a", "", "c", "C"};
  EXPECT_EQ(downboxEntries(items, upper), (QStringList{"A", "C", "C"}));
  // The match is against the original items and counts the empty one: "c" at 2 translates to "C"
  // and comes before "C" at 3, so 2 is returned; "a" matches its own key at 0.
  EXPECT_EQ(downboxItemIndex(items, "C", upper), 2);
  EXPECT_EQ(downboxItemIndex(items, "a", upper), 0);
  EXPECT_EQ(downboxItemIndex(items, "zz", upper), std::nullopt);
}

struct SettingsRowsTest : ToolkitWindow {
  QWidget* place(QWidget* row) {
    row->setParent(home);
    row->move(20, 20);
    // Each row is at least 600 x 30, so clicks inside its fields land.
    row->resize(row->sizeHint().expandedTo(QSize(600, 30)));
    row->show();
    settle();
    return row;
  }
  static DropdownSearch<QString>& dropdownOf(QWidget* row) {
    return *row->findChild<DropdownSearch<QString>*>();
  }
  // A click at (20, 15) opens the menu, the wait lets its transition finish, and the entry's row
  // in the menu list is then clicked.
  void pick(DropdownSearch<QString>& field, int entry) {
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 15));
    clock.advance(PopupMenuPanel::kTransitionMs);
    auto& rows = *static_cast<SelectionWidget*>(field.menu()->content());
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(entry).center());
  }
  // The switch is the child with no children of its own that is exactly kSwitchWidth by
  // kFieldHeight; if none matches, the result is null.
  QWidget* switchField(QWidget* row) {
    for (QWidget* child : row->findChildren<QWidget*>()) {
      if (child->width() == GlobalWidgets::kSwitchWidth && child->height() == GlobalWidgets::kFieldHeight &&
          child->findChildren<QWidget*>().isEmpty()) {
        return child;
      }
    }
    return nullptr;
  }
  std::vector<std::pair<int, QString>> picks;
  std::vector<bool> switches;
};

TEST_F(SettingsRowsTest, ADropdownRowListsTheNonEmptyItemsAndReportsThePickedItemsPosition) {
  QWidget* row = place(GlobalWidgets::getDownbox(
      instance, QStringLiteral("Output"), {QStringLiteral("Stereo"), QString(), QStringLiteral("Left")}, 2,
      [this](int i, const QString& item) { picks.emplace_back(i, item); }));
  DropdownSearch<QString>& field = dropdownOf(row);
  EXPECT_EQ(field.menuTexts(), (QStringList{"Stereo", "Left"}));
  // The start index 2 is past the two entries, so the first entry is shown.
  EXPECT_EQ(field.shownText(), "Stereo");
  pick(field, 1);
  // Entry 1 is "Left", reported as item position 2 because the empty item is counted.
  EXPECT_EQ(picks, (std::vector<std::pair<int, QString>>{{2, "Left"}}));
  EXPECT_EQ(field.shownText(), "Left");
  EXPECT_EQ(row->findChild<QLabel*>()->text(), "Output");
}

TEST_F(SettingsRowsTest, ADropdownRowShowsItsEntriesInTheWindowsLanguageAndReportsTheKey) {
  instance.locale().set(QStringLiteral("zh_CN"));
  QWidget* row = place(GlobalWidgets::getDownbox(
      instance, QStringLiteral("Switch"), {QStringLiteral("OFF"), QStringLiteral("ON")}, 0,
      [this](int i, const QString& item) { picks.emplace_back(i, item); }));
  DropdownSearch<QString>& field = dropdownOf(row);
  EXPECT_EQ(field.menuTexts(), (QStringList{QString::fromUtf8("关"), QString::fromUtf8("开")}));
  pick(field, 1);
  // The menu shows translations, but the pick reports the key "ON" and its position.
  EXPECT_EQ(picks, (std::vector<std::pair<int, QString>>{{1, "ON"}}));
  instance.locale().set(QStringLiteral("en_US"));
  // Switching back to English changes the shown text to the key.
  EXPECT_EQ(field.shownText(), "ON");
}

TEST_F(SettingsRowsTest, ADropdownRowWithoutNamedItemsShowsAnEmptyField) {
  // With only empty items and index -1, the field and the menu are both empty.
  QWidget* row = place(GlobalWidgets::getDownbox(instance, QStringLiteral("Empty"), {QString(), QString()}, -1,
                                                 [this](int i, const QString& item) { picks.emplace_back(i, item); }));
  EXPECT_EQ(dropdownOf(row).shownText(), "");
  EXPECT_TRUE(dropdownOf(row).menuTexts().isEmpty());
}

TEST_F(SettingsRowsTest, ASwitchRowShowsItsStateAndAClickFlipsAndReportsIt) {
  QWidget* row = place(GlobalWidgets::getSwitchBtn(instance, QStringLiteral("Style"), true,
                                                   [this](bool on) { switches.push_back(on); }));
  // The row's state lives in a controller registered under the row's label.
  ZrSwitchController& controller = instance.controllers().find<ZrSwitchController>(QStringLiteral("Style"));
  EXPECT_TRUE(controller.isOn.value());
  QWidget* field = switchField(row);
  ASSERT_NE(field, nullptr);
  // A click flips the state to false, reports it, and the controller follows.
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 15));
  EXPECT_EQ(switches, std::vector<bool>{false});
  EXPECT_FALSE(controller.isOn.value());
  // A press that ends outside the field is no click.
  QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 15));
  QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(200, 15));
  EXPECT_EQ(switches, std::vector<bool>{false});
}

TEST_F(SettingsRowsTest, TwoSwitchRowsWithOneLabelShareTheirState) {
  QWidget* first = place(GlobalWidgets::getSwitchBtn(instance, QStringLiteral("ON"), false,
                                                     [this](bool on) { switches.push_back(on); }));
  // The second row is built with no callback, so reports come only from the first row.
  QWidget* second = GlobalWidgets::getSwitchBtn(instance, QStringLiteral("ON"), true, {});
  second->setParent(home);
  second->setGeometry(20, 80, 600, 30);
  second->show();
  ZrSwitchController& shared = instance.controllers().find<ZrSwitchController>(QStringLiteral("ON"));
  EXPECT_TRUE(shared.isOn.value());  // set at every build
  QTest::mouseClick(switchField(first), Qt::LeftButton, {}, QPoint(10, 15));
  EXPECT_EQ(switches, std::vector<bool>{false});
  EXPECT_FALSE(shared.isOn.value());
  delete first;
  delete second;
  // The shared controller stays registered after both rows are deleted.
  EXPECT_TRUE(instance.controllers().isRegistered<ZrSwitchController>(QStringLiteral("ON")));
}

TEST_F(SettingsRowsTest, ASliderRowFormatsItsValueAsAGainUnlessToldOtherwise) {
  std::vector<double> values;
  QWidget* row = place(GlobalWidgets::getParameSlider(instance, QStringLiteral("Input Level"), -20, 20, 5,
                                                      [&values](double v) { values.push_back(v); }));
  ZrSlider* slider = row->findChild<ZrSlider*>();
  // From -20 to 20, the value 5 is shown as "5dB"; the slider width is kSliderWidth.
  EXPECT_EQ(slider->displayText(), "5dB");
  EXPECT_EQ(slider->width(), GlobalWidgets::kSliderWidth);
  // Passing a format key as the last argument replaces the gain text, here showing plain "120".
  QWidget* plain = place(GlobalWidgets::getParameSlider(instance, QStringLiteral("Tempo"), 40, 300, 120, {},
                                                        QStringLiteral("ValToStr_000000")));
  EXPECT_EQ(plain->findChild<ZrSlider*>()->displayText(), "120");
}

// The title hangs over the box's top, which clips it, by no more than the
// empty space above its glyphs: an ascender stays whole.
TEST_F(SettingsRowsTest, AGroupBoxFramesItsChildBelowItsTitleAndCutsNoGlyphOfIt) {
  for (const QString& title : {QStringLiteral("MIDI"), QStringLiteral("Update"), QStringLiteral("EXP 2/Footswitch")}) {
    SCOPED_TRACE(title.toStdString());
    auto* child = new QLabel(QStringLiteral("rows"));
    child->setFixedSize(300, 100);
    auto* box = new ZrBorderTextWidget(instance, title, child, home);
    box->resize(box->sizeHint());
    box->show();
    // The child starts one pixel below the frame's top line.
    EXPECT_EQ(child->geometry().top(), ZrBorderTextWidget::kFrameTop + 1);
    const QLabel& shown = box->title();
    EXPECT_EQ(shown.text(), title);
    EXPECT_EQ(shown.x(), ZrBorderTextWidget::kTitleLeft);
    EXPECT_LE(shown.y(), 0);
    EXPECT_GE(shown.y(), ZrBorderTextWidget::kTitleTop);
    const QFontMetrics metrics(shown.font());
    // The baseline lies at y + ascent; adding the tight bounding rect's negative top gives the
    // highest inked pixel, which must not be above the box's top edge at 0.
    EXPECT_GE(shown.y() + metrics.ascent() + metrics.tightBoundingRect(title).top(), 0) << "glyphs above the box";
    delete box;
  }
}

}  // namespace
