// The drum-machine panel in the main window's app bar, offscreen, driven by
// clicks and drags, its writes going through the real library to the
// stateful virtual device in virtual time.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <cmath>

#include "../main_window/LibrarianFixture.h"
#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPreset.h"
#include "pages/main_window/ZrAppBar.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/drum_control_panel/DrumPanelRules.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/drum_control_panel/ui/ZrDrumWidget.h"
#include "widgets/common/ui/CurrentRowMark.h"
#include "widgets/menu/ui/ZrMenuButton.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "zr_components_package/ui/zr_slider.h"

namespace zr::test {
namespace {

using namespace drum_panel;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;

// The address every drum setting write goes to; writes() filters the device's received messages by
// this address and a type.
constexpr uint32_t kSetting = GlobalDataStruct::kSettingAddress;

// Builds on the connected librarian fixture: drum() reaches the panel in the main window's app
// bar, and globals() reaches the instance's shared global data that the panel reads.
class DrumPanel : public ConnectedLibrarian {
 protected:
  ZrDrumWidget& drum() { return *page->appBar()->drumPanel(); }
  GlobalDataStruct& globals() { return instance().singletons().get<GlobalDataStruct>(); }

  // The values of every setting write of `type` the device received.
  std::vector<int32_t> writes(int type) {
    std::vector<int32_t> out;
    for (const auto& body : messagesTo(kSetting, type)) {
      // Bodies shorter than eight bytes are skipped; the value is the little-endian 32-bit word at
      // byte offset 4.
      if (body.size() >= 8) out.push_back(zr::virt::readLe32(body, 4));
    }
    return out;
  }
  void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    // Waits one library flush so the write that the tap triggers has reached the device before the
    // test inspects it.
    advance(kLibraryFlushMs);
  }
  void tapEntry(ZrCascadeMenu* menu, int index) {
    ASSERT_NE(menu, nullptr);
    QWidget* entry = menu->entries().at(static_cast<std::size_t>(index));
    // Scrolled into view first, as a user would.
    menu->findChild<QScrollArea*>()->ensureWidgetVisible(entry, 0, 0);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    // Waits out the menu transition, so an opened submenu or a closed menu has settled before the
    // next step.
    advance(PopupMenuPanel::kTransitionMs);
  }
  void notice(int64_t code) {
    instance().eventBus().fire(ZrMessageNoticeEvent(code));
    // Ten virtual milliseconds let the bus deliver the notice and the panel react to it.
    advance(10);
  }
  // Drags the slider's track through `xs` (pixels), each step given time to
  // reach the device (the library's queue would merge writes still waiting);
  // the raw values truncated.
  std::vector<int32_t> dragThrough(ZrSlider& slider, std::vector<int> xs) {
    SliderTrack& track = slider.track();
    std::vector<int32_t> expected;
    const int y = track.height() / 2;
    QTest::mousePress(&track, Qt::LeftButton, {}, QPoint(xs.front(), y));
    // Expects the value the track reports at that x, truncated toward zero, so 37.9 becomes 37.
    expected.push_back(static_cast<int32_t>(std::trunc(track.valueAt(xs.front()))));
    advance(kLibraryFlushMs);
    for (std::size_t i = 1; i < xs.size(); ++i) {
      QTest::mouseMove(&track, QPoint(xs[i], y));
      expected.push_back(static_cast<int32_t>(std::trunc(track.valueAt(xs[i]))));
      advance(kLibraryFlushMs);
    }
    // The release adds no entry to expected, so comparing against the writes also checks that the
    // release sends nothing more.
    QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(xs.back(), y));
    advance(kLibraryFlushMs);
    return expected;
  }
};

TEST_F(DrumPanel, ShowsTheDevicesDrumStateAfterTheLoad) {
  // The virtual device starts on Rock 1, stopped, with sync off, volume 80, tempo 120 and Stomp
  // Mode.
  EXPECT_EQ(drum().patternText(), QStringLiteral("Rock 1"));
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kPlayIcon));
  EXPECT_EQ(drum().syncIcon(), QString::fromLatin1(ZrDrumWidget::kSyncOffIcon));
  EXPECT_EQ(drum().volumeSlider()->value(), 80);
  EXPECT_EQ(drum().tempoSlider()->value(), 120);
  EXPECT_EQ(drum().footswitchDropdown()->shownText(), QStringLiteral("Stomp Mode"));
  EXPECT_EQ(drum().footswitchLabel()->text(), QStringLiteral("Footswitch ："));
}

TEST_F(DrumPanel, PlayAndStopSendTheOppositeStateAndTheIconFollowsTheDevice) {
  tap(drum().playButton());
  // While stopped, a tap sends 1, and the icon turns to stop once the device holds 1.
  EXPECT_EQ(writes(kPlayType), (std::vector<int32_t>{1}));
  EXPECT_EQ(device().snapshot().setting(kPlayType), 1);
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kStopIcon));
  // Forgets the recorded messages, so the second tap's write is checked on its own.
  clearSent();
  tap(drum().playButton());
  EXPECT_EQ(writes(kPlayType), (std::vector<int32_t>{0}));
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kPlayIcon));
}

TEST_F(DrumPanel, ThePlayIconStaysUntilTheDeviceAnswers) {
  globals().globalDataDrum.drumState = 1;
  // rebuild picks up the playing state written straight into the globals.
  drum().rebuild();
  // The device swallows play writes; the tap still sends 0, but with no answer the state stays 1
  // and the icon stays on stop for a full second.
  device().addFault(ScriptedFault::silent(MessageMatch{kSetting, kPlayType}));
  tap(drum().playButton());
  advance(1000);
  EXPECT_EQ(writes(kPlayType), (std::vector<int32_t>{0}));
  EXPECT_EQ(globals().globalDataDrum.drumState, 1);
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kStopIcon));
}

TEST_F(DrumPanel, ChoosingAPatternSendsItsPackedIndexAndShowsTheDevicesAnswer) {
  tap(drum().patternChooser());
  advance(PopupMenuPanel::kTransitionMs);
  ZrCascadeMenu* categories = drum().categoryMenu();
  ASSERT_NE(categories, nullptr);
  // Eight categories; index 6 is the one later expected as genre 6.
  ASSERT_EQ(categories->entries().size(), 8u);
  // The category menu is at least wide enough for both paddings, the category column and the
  // submenu arrow.
  EXPECT_GE(categories->width(), 2 * ZrCascadeMenu::kHorizontalPadding + ZrDrumWidget::kCategoryWidth +
                                      ZrCascadeMenu::kArrowWidth);
  tapEntry(categories, 6);
  ZrCascadeMenu* world = categories->openSubmenu();
  ASSERT_NE(world, nullptr);
  ASSERT_EQ(world->entries().size(), 21u);
  // 10 lower than its category, within 100..200 x 300.
  QWidget& overlay = zr::Navigator::of(instance());
  EXPECT_EQ(world->panel()->mapTo(&overlay, QPoint(0, 0)).y(),
            categories->entries()[6]->mapTo(&overlay, QPoint(0, 0)).y() + ZrDrumWidget::kSubmenuDrop);
  EXPECT_LE(world->panel()->height(), 300);
  EXPECT_GE(world->panel()->width(), 100);
  EXPECT_LE(world->panel()->width(), 200);
  tapEntry(world, 20);
  // Choosing a pattern closes every menu level.
  EXPECT_EQ(drum().categoryMenu(), nullptr);
  // Category 6 in the high 16 bits and pattern 20 (0x14) in the low ones give 0x00060014.
  EXPECT_EQ(writes(kPatternType), (std::vector<int32_t>{0x00060014}));
  // The text and the globals are checked only after the device's answer has had 100 ms to arrive.
  advance(100);
  EXPECT_EQ(drum().patternText(), QStringLiteral("World"));
  EXPECT_EQ(globals().globalDataDrum.drumGenre, 6);
  EXPECT_EQ(globals().globalDataDrum.drumstyle, 20);
}

// The pattern the device plays is marked, and so is its category; the
// mark follows the device's answer to a choice.
TEST_F(DrumPanel, TheMenuMarksThePlayingPatternAndItsCategory) {
  // Collects the indexes the menu reports as marked, checking for each entry that the pixel at (2,
  // 2) shows the current-row fill exactly when that entry is marked.
  const auto marked = [](ZrCascadeMenu& menu) {
    std::vector<int> out;
    for (std::size_t i = 0; i < menu.entries().size(); ++i) {
      const bool flagged = menu.isMarked(static_cast<int>(i));
      // Drawn on the mark's fill, as every list draws its current row.
      QWidget* entry = menu.entries()[i];
      const QColor fill = entry->grab().toImage().pixelColor(2, 2);
      EXPECT_EQ(fill == QColor::fromRgba(kCurrentRowFill), flagged) << i;
      if (flagged) out.push_back(static_cast<int>(i));
    }
    return out;
  };
  struct Case {
    int category;
    int pattern;
  } cases[] = {{0, 0}, {6, 20}, {2, 3}};
  // The first case checks the marks after the load; the other cases choose their pattern first.
  for (const Case& c : cases) {
    // Labels the case as category * 100 + pattern, so 620 for category 6, pattern 20.
    SCOPED_TRACE(c.category * 100 + c.pattern);
    if (c.category != 0 || c.pattern != 0) {
      // Chosen with the mouse; the device's answer moves the mark.
      tap(drum().patternChooser());
      advance(PopupMenuPanel::kTransitionMs);
      tapEntry(drum().categoryMenu(), c.category);
      tapEntry(drum().categoryMenu()->openSubmenu(), c.pattern);
      advance(100);
    }
    tap(drum().patternChooser());
    advance(PopupMenuPanel::kTransitionMs);
    ZrCascadeMenu* categories = drum().categoryMenu();
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(marked(*categories), std::vector<int>{c.category});
    tapEntry(categories, c.category);
    ZrCascadeMenu* patterns = categories->openSubmenu();
    ASSERT_NE(patterns, nullptr);
    EXPECT_EQ(marked(*patterns), std::vector<int>{c.pattern});
    // Closes both levels without choosing, so the next case starts with no menu open.
    categories->closeAll();
    advance(PopupMenuPanel::kTransitionMs);
  }
}

TEST_F(DrumPanel, ASubmenuThatScrollsLeavesRoomForItsBarBesideTheNames) {
  tap(drum().patternChooser());
  advance(PopupMenuPanel::kTransitionMs);
  ZrCascadeMenu* categories = drum().categoryMenu();
  ASSERT_NE(categories, nullptr);
  tapEntry(categories, 0);
  ZrCascadeMenu* rock = categories->openSubmenu();
  ASSERT_NE(rock, nullptr);
  // The 30-entry Rock list is capped at 300 pixels high, so it scrolls.
  ASSERT_EQ(rock->panel()->height(), 300);
  // "Classic Rock 1" to "3" differ only in their last character.
  for (QWidget* entry : rock->entries()) {
    // The room inside both side paddings must hold the whole name in the entry's font, even with
    // the scroll bar beside the list.
    const int room = entry->width() - 2 * ZrCascadeMenu::kHorizontalPadding;
    EXPECT_GE(room, entry->fontMetrics().horizontalAdvance(entry->accessibleName()))
        << entry->accessibleName().toStdString();
  }
}

TEST_F(DrumPanel, TheChooserClosesItsOpenMenuAndAClickOutsideClosesEveryLevel) {
  tap(drum().patternChooser());
  advance(PopupMenuPanel::kTransitionMs);
  // Category 7's submenu is opened, so the outside click has two levels to close.
  tapEntry(drum().categoryMenu(), 7);
  ASSERT_NE(drum().categoryMenu()->openSubmenu(), nullptr);
  // Far from both levels.
  QTest::mouseClick(shown.navigator.get(), Qt::LeftButton, {}, QPoint(200, 600));
  advance(PopupMenuPanel::kTransitionMs);
  EXPECT_EQ(drum().categoryMenu(), nullptr);
  // No dialog is left on the navigator either, so the menu's barrier went with the menus.
  EXPECT_EQ(topDialog(*shown.navigator), nullptr);

  tap(drum().patternChooser());
  advance(PopupMenuPanel::kTransitionMs);
  ASSERT_NE(drum().categoryMenu(), nullptr);
  // The chooser lies under the menu's barrier: the click closes the menu.
  QTest::mouseClick(shown.navigator.get(), Qt::LeftButton, {},
                    drum().patternChooser()->mapTo(shown.navigator.get(), drum().patternChooser()->rect().center()));
  advance(PopupMenuPanel::kTransitionMs);
  EXPECT_EQ(drum().categoryMenu(), nullptr);
  // Neither way of closing sent a pattern write.
  EXPECT_TRUE(writes(kPatternType).empty());
}

TEST_F(DrumPanel, AClickOnAnotherCategoryMovesTheSubmenuThere) {
  tap(drum().patternChooser());
  advance(PopupMenuPanel::kTransitionMs);
  ZrCascadeMenu* categories = drum().categoryMenu();
  tapEntry(categories, 0);
  // Rock has 30 patterns; Blues, at index 1, has 10.
  ASSERT_EQ(categories->openSubmenu()->entries().size(), 30u);
  QWidget* blues = categories->entries()[1];
  // Clicked at the Blues entry's centre, mapped into the navigator's coordinates.
  QTest::mouseClick(shown.navigator.get(), Qt::LeftButton, {},
                    blues->mapTo(shown.navigator.get(), blues->rect().center()));
  advance(PopupMenuPanel::kTransitionMs);
  ASSERT_NE(categories->openSubmenu(), nullptr);
  EXPECT_EQ(categories->openSubmenu()->entries().size(), 10u);
  tapEntry(categories->openSubmenu(), 9);
  // Category 1 in the high half, pattern 9 in the low half.
  EXPECT_EQ(writes(kPatternType), (std::vector<int32_t>{0x00010009}));
}

TEST_F(DrumPanel, EveryVolumeDragUpdateSendsOneTruncatedWrite) {
  ZrSlider& volume = *drum().volumeSlider();
  // Starts at the x for value 10, then moves 7, 13 and 20 pixels to the right of it.
  const int left = static_cast<int>(volume.track().positionOf(10));
  const std::vector<int32_t> expected = dragThrough(volume, {left, left + 7, left + 13, left + 20});
  // One write for the press and for each move, each the truncated track value, and the device
  // keeps the last one.
  EXPECT_EQ(writes(kVolumeType), expected);
  EXPECT_EQ(device().snapshot().setting(kVolumeType), expected.back());
}

TEST_F(DrumPanel, TheTempoSliderFollowsTheSyncAndGlobalTempoRule) {
  ZrModelPresetControl& control = model();
  ASSERT_TRUE(control.currentPreset);
  ZrSlider& tempo = *drum().tempoSlider();
  // The x for value 150 on the tempo track, reused in every mode below.
  const int x = static_cast<int>(tempo.track().positionOf(150));

  // Not synced: the drum tempo, written as such.
  std::vector<int32_t> sent = dragThrough(tempo, {x});
  EXPECT_EQ(writes(kTempoType), sent);
  clearSent();

  // Synced with the global tempo on: the global tempo.
  globals().globalDataDrum.drumSync = 1;
  globals().globalDataFS.globalTempoSwitch = 1;
  globals().globalDataFS.globalBpm = 200;
  // The notice makes the panel rebuild from the edited globals, so the slider shows the global
  // tempo of 200.
  notice(0x2500);
  EXPECT_EQ(tempo.value(), 200);
  sent = dragThrough(tempo, {x});
  // A synced drag with the global tempo on writes the global tempo type and no drum tempo.
  EXPECT_EQ(writes(kGlobalTempoType), sent);
  EXPECT_TRUE(writes(kTempoType).empty());
  clearSent();

  // Synced without it: the preset's tempo, written as the drum tempo.
  globals().globalDataFS.globalTempoSwitch = 0;
  // With the global tempo off, the preset's tempo of 95 is shown once the notice arrives.
  control.currentPreset->scene.presetBpm = 95;
  notice(0x01050004);
  EXPECT_EQ(tempo.value(), 95);
  sent = dragThrough(tempo, {x});
  EXPECT_EQ(writes(kTempoType), sent);
  EXPECT_TRUE(writes(kGlobalTempoType).empty());
}

TEST_F(DrumPanel, SyncIsStoredAtOnceAndSent) {
  // The device never answers sync writes, yet the globals and the icon change at once, and the
  // device still stores the value.
  device().addFault(ScriptedFault::silent(MessageMatch{kSetting, kSyncType}));
  tap(drum().syncButton());
  EXPECT_EQ(globals().globalDataDrum.drumSync, 1);
  EXPECT_EQ(drum().syncIcon(), QString::fromLatin1(ZrDrumWidget::kSyncOnIcon));
  EXPECT_EQ(writes(kSyncType), (std::vector<int32_t>{1}));
  EXPECT_EQ(device().snapshot().setting(kSyncType), 1);
}

TEST_F(DrumPanel, TheFootswitchModeSendsTheChosenOptionsIndex) {
  DropdownSearchField& mode = *drum().footswitchDropdown();
  // Clicks 20 pixels in from the left edge, halfway down, to open the dropdown.
  QTest::mouseClick(&mode, Qt::LeftButton, {}, QPoint(20, mode.height() / 2));
  advance(PopupMenuPanel::kTransitionMs);
  ASSERT_NE(mode.menu(), nullptr);
  EXPECT_EQ(mode.menu()->width(), 130);
  auto& rows = *static_cast<SelectionWidget*>(mode.menu()->content());
  // Row 1, Preset Mode, sends its index 1 and sets the footswitch group to 1.
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(1).center());
  advance(kLibraryFlushMs);
  EXPECT_EQ(writes(kFootswitchModeType), (std::vector<int32_t>{1}));
  EXPECT_EQ(globals().globalDataFS.group, 1);
  EXPECT_EQ(drum().footswitchDropdown()->shownText(), QStringLiteral("Preset Mode"));
}

TEST_F(DrumPanel, RebuildsOnItsOwnNoticesOnly) {
  globals().globalDataDrum.drumState = 1;
  // Notices with these codes leave the play icon unchanged, although the state is now 1.
  for (int64_t other : {0x7F00, 0x9100, 0x14000000}) {
    notice(other);
    EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kPlayIcon)) << std::hex << other;
  }
  // Only this notice rebuilds the panel, which then shows the stop icon.
  notice(0x8300);
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kStopIcon));
}

TEST_F(DrumPanel, ADevicePatternOutsideTheCatalogueShowsError) {
  struct Case {
    int32_t packed;  // category high, pattern low
    const char* shown;
  } cases[] = {{(9 << 16) | 0, "Error"}, {(0 << 16) | 30, "Error"}, {int32_t(0xFFFF0000u), "Error"},
               {(1 << 16) | 0xFFFF, "Error"}, {(7 << 16) | 9, "9/8"}};
  // Category 9 lies past the eight categories and pattern 30 past Rock's 30 entries, as do the
  // all-ones halves; category 7 with pattern 9 shows "9/8".
  for (const Case& c : cases) {
    device().edit([&](zr::virt::VirtualDeviceState& s) { s.setSetting(kPatternType, c.packed); });
    // Reads the drum data back, so the panel redraws from the device's edited pattern.
    zr::Future<zr::Done> read = model().requestDrumData();
    advance(200);
    ASSERT_TRUE(read.isDone());
    EXPECT_EQ(drum().patternText(), QString::fromLatin1(c.shown)) << std::hex << c.packed;
  }
}

TEST_F(DrumPanel, AShortDrumReplyLeavesThePanelAsItWas) {
  device().edit([](zr::virt::VirtualDeviceState& s) {
    s.setSetting(kPatternType, (7 << 16) | 3);
    s.setSetting(kPlayType, 1);
  });
  // The drum-data reply is cut to 4 bytes, so the read cannot apply the edited pattern and play
  // state.
  device().addFault(ScriptedFault::truncated(MessageMatch{ZrModelPresetControl::kDrumDataAddress, std::nullopt}, 4));
  zr::Future<zr::Done> read = model().requestDrumData();
  advance(200);
  EXPECT_EQ(drum().patternText(), QStringLiteral("Rock 1"));
  EXPECT_EQ(drum().playIcon(), QString::fromLatin1(ZrDrumWidget::kPlayIcon));
}

TEST_F(DrumPanel, ALanguageSwitchRetranslatesThePanelAndWidensThePopup) {
  // The locale switch reaches the panel within 10 ms.
  instance().locale().set(QStringLiteral("ja_JP"));
  advance(10);
  EXPECT_EQ(drum().footswitchLabel()->text(), QStringLiteral("フットスイッチ："));
  DropdownSearchField& mode = *drum().footswitchDropdown();
  EXPECT_EQ(mode.shownText(), zrTr(u"ja_JP", u"Stomp Mode"));
  EXPECT_NE(mode.shownText(), QStringLiteral("Stomp Mode"));
  QTest::mouseClick(&mode, Qt::LeftButton, {}, QPoint(20, mode.height() / 2));
  advance(PopupMenuPanel::kTransitionMs);
  ASSERT_NE(mode.menu(), nullptr);
  // The Japanese labels widen the footswitch popup from 130 to 160 pixels.
  EXPECT_EQ(mode.menu()->width(), 160);
  // Pattern names are not translated.
  EXPECT_EQ(drum().patternText(), QStringLiteral("Rock 1"));
}

TEST_F(DrumPanel, ChoosingJapaneseInTheAppMenuRetranslatesTheMainWindow) {
  ZrMenuButton& menu = *page->appBar()->menuButton();
  tap(menu.button());
  advance(PopupMenuPanel::kTransitionMs);
  ZrCascadeMenu* entries = menu.menu();
  ASSERT_NE(entries, nullptr);
  // Entry 5 of the app menu opens a submenu whose entry 2 picks Japanese, as the locale check
  // below confirms.
  tapEntry(entries, 5);
  tapEntry(entries->openSubmenu(), 2);
  EXPECT_EQ(menu.menu(), nullptr);
  EXPECT_EQ(instance().locale().value(), QStringLiteral("ja_JP"));
  EXPECT_EQ(drum().footswitchLabel()->text(), QStringLiteral("フットスイッチ："));
  EXPECT_EQ(panel().searchField()->placeholderText(), zrTr(u"ja_JP", u"Search"));
  EXPECT_NE(panel().searchField()->placeholderText(), QStringLiteral("Search"));
}

}  // namespace
}  // namespace zr::test
