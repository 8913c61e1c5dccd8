// The model and parameter editor beside the chain editor, against the real
// library and its stateful virtual device.

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "../main_window/LibrarianFixture.h"
#include "../support/CaseName.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmController.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "zr_components_package/ui/zr_algorithm_slider.h"

namespace zr::test {
namespace {

using C = ZrModelPresetControl;

// Runs each test against the library connected to the stateful virtual device. The accessors reach
// the chain and algorithm controllers and the page's two editors. The tests rely on the empty
// preset's layout: DYN selected in slot 0 with six models, and WAH in slot 2.
class ModelEditor : public ConnectedLibrarian {
 protected:
  void arrangeDevice(zr::virt::VirtualDeviceServer& device) override { useEmptyPreset(device); }
  EffectController& chain() { return instance().controllers().find<EffectController>(); }
  ZrAlgorithmController& algorithms() { return instance().controllers().find<ZrAlgorithmController>(); }
  // The casts assume the page's editors are these concrete types.
  ZrAlgorithmModelEdit& editor() { return *static_cast<ZrAlgorithmModelEdit*>(page->modelEditor()); }
  ZrEffectChainWidget& view() { return *static_cast<ZrEffectChainWidget*>(page->chainEditor()); }
  // Builds the event by hand so that a move can report the left button still held, which a chain
  // drag needs in order to start. sendEvent delivers it before returning.
  void sendMouse(QWidget* target, QEvent::Type type, QPointF local, Qt::MouseButtons held) {
    QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  }
  // Puts a CLONE module first in the chain and selects it.
  void selectClone() {
    // Replaces slot 0 rather than inserting. The wait lets the device answer and the chain be
    // rebuilt before the module is selected.
    chain().coverEffect(chain().newEffect(QStringLiteral("CLONE")), 0);
    advance(500);
    chain().setCurrentIndex(0);
    // An ASSERT inside a void helper only returns from the helper, and the calling test carries on
    // after a failure.
    ASSERT_EQ(algorithms().moduleId, ZrModelManagerCenter::kUserCloneCategory);
  }
  // "Import Clone" from the menu of the clone list's row `row`: whether it
  // asked before overwriting (Cancel then leaves it) rather than opening
  // the file choice at once.
  bool cloneImportAsks(int row) {
    // Taken before the click so that afterwards no dialog may be left open, whichever path the
    // import took.
    const int routes = shown.navigator->routeCount();
    // Cleared so that only a file request made by this click counts.
    picker->asked.clear();
    ContextMenu* menu = editor().openCloneMenu(row, editor().modelList()->mapToGlobal(QPoint(10, 40)));
    EXPECT_NE(menu, nullptr) << row;
    auto* import = menu ? menu->findChild<ChainMenuEntry*>(QStringLiteral("Import Clone")) : nullptr;
    EXPECT_NE(import, nullptr) << row;
    if (import == nullptr) return false;
    QTest::mouseClick(import, Qt::LeftButton);
    advance(400);
    // The file choice opened at once, which means no question may have been pushed onto the
    // navigator.
    if (!picker->asked.empty()) {
      EXPECT_EQ(shown.navigator->routeCount(), routes) << row;
      return false;
    }
    // Otherwise the top dialog must be the overwrite question, titled like the menu entry.
    zr::Route* warning = topDialog(*shown.navigator);
    EXPECT_NE(warning, nullptr) << row << ": neither a question nor the file choice";
    if (warning == nullptr) return false;
    EXPECT_EQ(warning->content()->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Import Clone"));
    QAbstractButton* cancel = warning->content()->findChild<QAbstractButton*>(QStringLiteral("cancel"));
    EXPECT_NE(cancel, nullptr);
    // Cancel must close the question without going on to the file choice.
    if (cancel != nullptr) cancel->click();
    advance(400);
    EXPECT_EQ(shown.navigator->routeCount(), routes) << "cancel opens no import";
    EXPECT_TRUE(picker->asked.empty()) << row;
    return true;
  }
};

// With DYN selected there is no import button, since only IR and clone modules show one.
TEST_F(ModelEditor, ShowsTheSelectedModulesTypeModelsAndParameters) {
  EXPECT_EQ(editor().title()->text(), QStringLiteral("DYN"));
  EXPECT_EQ(editor().modelList()->models().size(), 6u);
  EXPECT_EQ(editor().parameterControls().size(), 7u);
  EXPECT_EQ(editor().importButton(), nullptr);
  ASSERT_NE(editor().description(), nullptr);
}

TEST_F(ModelEditor, TheDescriptionAndListParameterNamesWriteInTheLightTextColour) {
  // The page's own text colour is near black, unreadable on the panel.
  const QColor light = QColor::fromRgba(0xFFCCCCCC);
  std::vector<QLabel*> labels{editor().description()};
  for (QWidget* control : editor().parameterControls()) {
    // Only list-type parameters, recognised by their dropdown, are checked for their name label.
    // Slider controls are skipped.
    if (control->findChild<DropdownSearchField*>() == nullptr) continue;
    labels.push_back(control->findChild<QLabel*>());
  }
  // DYN has exactly one list parameter, so the description and that list's label are the only two
  // labels.
  ASSERT_EQ(labels.size(), 2u) << "the DYN model's description and its one list";
  for (QLabel* label : labels) {
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(label->foregroundRole()), light) << label->text().toStdString();
  }
}

TEST_F(ModelEditor, TheDeleteZoneShowsOnlyWhileAChainModuleIsDraggedAndDeletesOnDrop) {
  EXPECT_FALSE(editor().deleteZone()->isVisible());
  // Slot 1 is dragged 30 px to the right of its picture's centre, which is enough to start a chain
  // drag.
  EffectItem* source = view().items().at(1);
  const QPointF start = QPointF(source->pictureRect().center());
  sendMouse(source, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(source, QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
  ASSERT_NE(ChainDrag::active(), nullptr);
  EXPECT_TRUE(editor().deleteZone()->isVisible());
  // A cancelled drag must hide the zone again and delete nothing.
  ChainDrag::active()->cancel();
  EXPECT_FALSE(editor().deleteZone()->isVisible());
  // Clears the messages recorded so far, so the check at the end sees only what the drop sends.
  clearSent();

  // The item is looked up again rather than reusing the pointer from the cancelled drag.
  source = view().items().at(1);
  sendMouse(source, QEvent::MouseButtonPress, start, Qt::LeftButton);
  sendMouse(source, QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
  ASSERT_TRUE(editor().deleteZone()->isVisible());
  // moveTo and dropAt take global points, so the zone's centre is mapped out of its own
  // coordinates.
  const QPointF over = editor().deleteZone()->mapToGlobal(QPointF(editor().deleteZone()->rect().center()));
  ChainDrag::active()->moveTo(over);
  ChainDrag::active()->dropAt(over);
  EXPECT_FALSE(editor().deleteZone()->isVisible());
  // The drop sends exactly one chain change, with the dragged slot, 1, at byte 4.
  const auto sent = messagesTo(C::kPresetValueAddress, C::kChainChange);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front().at(4), 1);
  EXPECT_EQ(sent.front().at(5), 0xFF);
}

// Picking a classification filters the list, but selecting another module brings it back to "All".
// So does a chain move once the device has answered, which is why the second check waits first.
TEST_F(ModelEditor, ASelectionAndAChainPushBringTheClassificationBackToAll) {
  algorithms().selectedClassic(QStringLiteral("Gate"));
  EXPECT_EQ(editor().modelList()->models().size(), 2u);
  chain().setCurrentIndex(1);
  EXPECT_EQ(algorithms().classify, QStringLiteral("All"));
  algorithms().selectedClassic(QStringLiteral("Gate"));
  chain().moveTo(1, 2);
  advance(300);
  EXPECT_EQ(algorithms().classify, QStringLiteral("All"));
}

TEST_F(ModelEditor, AClassificationPickedWithTheMouseFiltersTheListAndStaysShown) {
  // The pick rebuilds the editor, dropdown included, from inside the
  // dropdown's own row click.
  DropdownSearchField* dropdown = editor().classifyDropdown();
  // The click opens the dropdown's menu. The wait covers its opening animation before the rows are
  // clicked.
  QTest::mouseClick(dropdown, Qt::LeftButton, Qt::NoModifier, QPoint(20, dropdown->height() / 2));
  advance(PopupMenuPanel::kTransitionMs);
  ASSERT_TRUE(dropdown->isMenuOpen());
  // indexOf gives -1 when the entry is missing, so it is cast to int and asserted non-negative
  // before use.
  const int compressor = static_cast<int>(dropdown->menuTexts().indexOf(QStringLiteral("Compressor")));
  ASSERT_GE(compressor, 0);
  auto* rows = static_cast<SelectionWidget*>(dropdown->menu()->content());
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(compressor).center());
  advance(PopupMenuPanel::kTransitionMs);

  EXPECT_EQ(algorithms().classify, QStringLiteral("Compressor"));
  EXPECT_EQ(editor().classifyDropdown()->shownText(), QStringLiteral("Compressor"));
  EXPECT_FALSE(editor().classifyDropdown()->isMenuOpen());
  const auto compressors = instance().singletons().get<ZrModelManagerCenter>().getModels(
      algorithms().moduleId, QStringLiteral("Compressor"));
  ASSERT_NE(compressors, nullptr);
  EXPECT_EQ(editor().modelList()->models(), *compressors);
  // Fewer than DYN's six models, so the filter really narrowed the list.
  EXPECT_LT(compressors->size(), 6u);
}

// A model picked from a classification stays shown in it once the device's
// answer has rebuilt the chain, and a pick low in a long list stays in view.
TEST_F(ModelEditor, APickedModelStaysShownInItsClassification) {
  // A FREQ module in slot 1 supplies a model list long enough under "All" to need scrolling.
  chain().coverEffect(chain().newEffect(QStringLiteral("FREQ")), 1);
  advance(500);
  chain().setCurrentIndex(1);
  // Runs once with a filtered classification and once with "All", the long list.
  for (const char* classify : {"Filter", "All"}) {
    SCOPED_TRACE(classify);
    DropdownSearchField* dropdown = editor().classifyDropdown();
    QTest::mouseClick(dropdown, Qt::LeftButton, Qt::NoModifier, QPoint(20, dropdown->height() / 2));
    advance(PopupMenuPanel::kTransitionMs);
    ASSERT_TRUE(dropdown->isMenuOpen());
    const int entry = static_cast<int>(dropdown->menuTexts().indexOf(QString::fromLatin1(classify)));
    ASSERT_GE(entry, 0);
    auto* rows = static_cast<SelectionWidget*>(dropdown->menu()->content());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->rowRect(entry).center());
    advance(PopupMenuPanel::kTransitionMs);

    // The list's last model, scrolled to and clicked as a user would.
    ModelList* list = editor().modelList();
    // The list is the scroll area's widget: its parent is the viewport, and the viewport's parent
    // is the area.
    auto* area = qobject_cast<QScrollArea*>(list->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    const int last = static_cast<int>(list->models().size()) - 1;
    // Lets the list's pending resize reach the scroll area, so that ensureVisible scrolls against
    // the list's full height.
    QCoreApplication::sendPostedEvents();  // the list's new height reaches its scroll area
    // Scrolls until the last row's centre is visible with one row height of margin.
    area->ensureVisible(0, list->rowRect(last).center().y(), 0, ModelList::kRowHeight);
    // The whole list is longer than its view: its end is scrolled to.
    if (QString::fromLatin1(classify) == QStringLiteral("All")) {
      ASSERT_GT(area->verticalScrollBar()->value(), 0);
    }
    // The model id is taken before the click, because the device's answer rebuilds the list and
    // the row pointers with it.
    const int fxid = list->models().back()->fxid;
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->rowRect(last).center());
    advance(300);  // the device confirmed it and the chain was rebuilt
    ASSERT_EQ(chain().effects.at(1)->algId, fxid);

    EXPECT_EQ(algorithms().classify, QString::fromLatin1(classify));
    EXPECT_EQ(editor().classifyDropdown()->shownText(), QString::fromLatin1(classify));
    // The rebuilt list is searched by model id rather than trusting that the model is still at
    // index `last`.
    int row = -1;
    for (std::size_t i = 0; i < list->models().size(); ++i) {
      if (list->models()[i]->fxid == fxid) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    // The row's rectangle, mapped into viewport coordinates, must lie wholly inside the viewport,
    // so the pick is still in view after the rebuild.
    const QRect shown(list->mapTo(area->viewport(), list->rowRect(row).topLeft()), list->rowRect(row).size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
  }
  // Another module starts from "All" again.
  chain().setCurrentIndex(0);
  EXPECT_EQ(algorithms().classify, QStringLiteral("All"));
}

TEST_F(ModelEditor, ATapOnAModelSendsItForTheSelectedSlot) {
  // The algorithm change below is checked before any wait, so it must already have been sent when
  // the click returns.
  chain().setCurrentIndex(2);  // WAH, slot 2
  QTest::mouseClick(editor().modelList(), Qt::LeftButton, Qt::NoModifier,
                    editor().modelList()->rowRect(1).center());
  const auto sent = messagesTo(C::kPresetValueAddress, C::kAlgorithmChange);
  ASSERT_EQ(sent.size(), 1u);
  // Byte 4 carries the selected slot, 2.
  EXPECT_EQ(sent.front().at(4), 2);
  EXPECT_EQ(sent.front().at(5), 2);
  // The model id goes out as a 32-bit little-endian value from byte 6. Row 1's model has id 1.
  EXPECT_EQ(zr::virt::readLe32(sent.front(), 6), 1);
  EXPECT_EQ(algorithms().algId, 1);
  advance(300);
  // The module's name changes only after the device's answer has rebuilt the chain.
  EXPECT_EQ(chain().effects.at(2)->name, QStringLiteral("Velvet Wah"));
}

TEST_F(ModelEditor, AParameterDragSurvivesTheDevicesConfirmation) {
  // DYN's first parameter control is a slider.
  auto* slider = qobject_cast<ZrAlgorithmSlider*>(editor().parameterControls().at(0));
  ASSERT_NE(slider, nullptr);
  SliderTrack& track = slider->track();
  const QPoint start(track.width() / 4, track.height() / 2);
  // The button stays held across the device's confirmation.
  QTest::mousePress(&track, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(&track, QPoint(track.width() / 2, track.height() / 2));
  advance(300);  // the value went out and the device confirmed it
  EXPECT_FALSE(messagesTo(C::kPresetValueAddress, C::kParameterValue).empty());
  // The confirmation must not rebuild the parameter controls while a drag is under way. Otherwise
  // the slider would be replaced and the rest of the drag lost.
  EXPECT_EQ(editor().parameterControls().at(0), slider);
  QTest::mouseMove(&track, QPoint(track.width() * 3 / 4, track.height() / 2));
  QTest::mouseRelease(&track, Qt::LeftButton, Qt::NoModifier, QPoint(track.width() * 3 / 4, track.height() / 2));
  advance(300);
  EXPECT_EQ(editor().parameterControls().at(0), slider);
  // The final value reached the virtual device's model.
  EXPECT_GT(*model().parameterValue(0, 0), -20.0);
}

TEST_F(ModelEditor, AnIrOrCloneModuleShowsItsImportButton) {
  chain().coverEffect(chain().newEffect(QStringLiteral("IR")), 1);
  advance(500);
  chain().setCurrentIndex(1);
  ASSERT_NE(editor().importButton(), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(editor().importButton())->text(), QStringLiteral("Import IR"));
  // Switches the selection to a clone module in slot 0, whose button reads "Import Clone".
  selectClone();
  ASSERT_NE(editor().importButton(), nullptr);
  EXPECT_EQ(static_cast<QLabel*>(editor().importButton())->text(), QStringLiteral("Import Clone"));
}

TEST_F(ModelEditor, AFilteredCloneRowsMenuRenamesItsOwnSlot) {
  selectClone();
  const auto all = *instance().singletons().get<ZrModelManagerCenter>().getModels(11, QStringLiteral("All"));
  // A filter that shows the 4th and 8th clone only.
  editor().modelList()->setModels({all.at(3), all.at(7)}, -1, true);
  ContextMenu* menu = editor().openCloneMenu(1, editor().modelList()->mapToGlobal(QPoint(10, 40)));
  ASSERT_NE(menu, nullptr);
  // The menu is opened for filtered row 1.
  QTest::mouseClick(menu->findChild<ChainMenuEntry*>(QStringLiteral("Rename Clone")), Qt::LeftButton);
  advance(400);
  zr::Route* sheet = topDialog(*shown.navigator);
  ASSERT_NE(sheet, nullptr);
  // The sheet numbers the clone from one, with two digits: index 7 shows as 08.
  EXPECT_EQ(sheet->content()->findChild<QLabel*>(QStringLiteral("number"))->text(), QStringLiteral("08"));
  auto* field = sheet->content()->findChild<ZrTextField*>(QStringLiteral("name"));
  field->setFocus(Qt::MouseFocusReason);
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("Crunch"));
  QTest::mouseClick(sheet->content()->findChild<ImageButton*>(QStringLiteral("ok")), Qt::LeftButton);
  const auto sent = messagesTo(ZrModelPresetControl::kUserCloneRenameAddress);
  ASSERT_EQ(sent.size(), 1u);
  // The rename targets the clone's own index, 7, not its filtered row 1.
  EXPECT_EQ(zr::virt::readLe32(sent.front(), 0), 7);
  advance(500);
  // The wait lets the device's answer update the stored clone list.
  EXPECT_EQ(instance().singletons().get<ZrModelManagerCenter>().userCloneList.at(7).name, QStringLiteral("Crunch"));
}

// The device ships clones in slots 1 to 3 only.
TEST_F(ModelEditor, ACloneRowsImportAsksBeforeOverwritingAFilledSlotOnlyAndCancelLeavesIt) {
  selectClone();
  // Slot 1 holds a shipped clone, so the import asks before overwriting.
  EXPECT_TRUE(cloneImportAsks(1));
  // Slot 5 is empty, so the file choice opens at once.
  EXPECT_FALSE(cloneImportAsks(5)) << "the file choice at once";
}

// The clone names answer at the connection comes cut short or not at all,
// and slot 7 holds a clone: no row can be told empty.
struct CloneNamesFault {
  const char* what;
  // True cuts the answer short. False means the device never answers it.
  bool cut;  // else lost
};

// Reuses the editor fixture and adds one connection fault per case.
class CloneNamesUnread : public ModelEditor, public ::testing::WithParamInterface<CloneNamesFault> {
 protected:
  void arrangeDevice(zr::virt::VirtualDeviceServer& device) override {
    ModelEditor::arrangeDevice(device);
    // The clone is put in slot 7 before connecting, so the device holds it from the start.
    device.edit([](zr::virt::VirtualDeviceState& state) { state.setCloneName(7, "Amp 8"); });
    // The 250-byte list cut within its names, or never answered.
    const zr::virt::MessageMatch names{C::kUserCloneListAddress, {}};
    // Either only the first 120 of the answer's 250 bytes arrive, or there is no answer at all.
    device.addFault(GetParam().cut ? zr::virt::ScriptedFault::truncated(names, 120)
                                   : zr::virt::ScriptedFault::silent(names));
  }
};

TEST_P(CloneNamesUnread, ImportAsksBeforeAnyRowUntilTheNamesReadWhole) {
  selectClone();
  // While the names are unread, every row counts as possibly filled and asks first, even empty
  // slot 5.
  EXPECT_TRUE(cloneImportAsks(7)) << "it holds a clone";
  EXPECT_TRUE(cloneImportAsks(5)) << "nothing says it is empty";
  // A fresh request for the names. The checks below expect it to be answered whole this time.
  model().requestUserCloneList();
  advance(300);
  EXPECT_EQ(instance().singletons().get<ZrModelManagerCenter>().userCloneName(7), QStringLiteral("Amp 8"));
  EXPECT_TRUE(cloneImportAsks(7));
  // Only a whole answer that leaves a slot empty lets its import skip the question.
  EXPECT_FALSE(cloneImportAsks(5)) << "the device said it is empty";
}

INSTANTIATE_TEST_SUITE_P(Cases, CloneNamesUnread,
                         ::testing::Values(CloneNamesFault{"Cut", true}, CloneNamesFault{"Lost", false}),
                         zr::test::CaseName());

TEST_F(ModelEditor, OnlyUserCloneRowsOpenAMenu) {
  // Row 0 under DYN is not a user clone, so no menu opens.
  EXPECT_EQ(editor().openCloneMenu(0, QPoint(10, 10)), nullptr);
  selectClone();
  // Once a clone module is selected, row 9 of its list opens a menu.
  ContextMenu* menu = editor().openCloneMenu(9, QPoint(10, 10));
  ASSERT_NE(menu, nullptr);
}

}  // namespace
}  // namespace zr::test
