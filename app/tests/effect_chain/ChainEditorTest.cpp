// The signal-chain editor on screen against the real library and its
// stateful virtual device, whose current preset is the device's empty one:
// three modules (DYN, FREQ, WAH in slots 0, 1, 2).

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include "../main_window/LibrarianFixture.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrChainSelection.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/effect_chain/EffectMenuWidget.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/contextmenu/ui/context_menu.h"

namespace zr::test {
namespace {

using C = ZrModelPresetControl;
using zr::virt::ScriptedFault;
using Bytes = std::vector<uint8_t>;

// The body of a chain change or paste: its sub-command and the fields.
Bytes chainBody(int code, int oldPosition, int newPosition, int module, int32_t algorithm) {
  // The code is written as four bytes, least significant first. For example, 0x0102 becomes 02 01
  // 00 00.
  Bytes body;
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(code) >> (8 * i)));
  body.push_back(static_cast<uint8_t>(oldPosition));
  // Positions and the module take one byte each, so -1 is written as 0xFF. The tests use -1 for
  // "no position" or "no module".
  body.push_back(static_cast<uint8_t>(newPosition));
  body.push_back(static_cast<uint8_t>(module));
  // The algorithm takes four bytes, least significant first, so -1 becomes FF FF FF FF. Every body
  // is 11 bytes, which the paste tests rely on.
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(algorithm) >> (8 * i)));
  return body;
}

// Runs on a connected librarian whose virtual device starts on its empty preset. The helpers read
// the chain through the EffectController and the chain widget, and read back the messages the
// device received.
class ChainEditor : public ConnectedLibrarian {
 protected:
  void arrangeDevice(zr::virt::VirtualDeviceServer& device) override { useEmptyPreset(device); }
  // The controller is looked up on each call because it is unregistered when the device leaves, as
  // the unplug test checks.
  EffectController& chain() { return instance().controllers().find<EffectController>(); }
  ZrEffectChainWidget& view() { return *static_cast<ZrEffectChainWidget*>(page->chainEditor()); }
  EffectItem* item(int i) { return view().items().at(static_cast<size_t>(i)); }
  // Bodies of the chain-change messages sent to the preset value address; fillChain's clearSent
  // empties this list.
  std::vector<Bytes> chainChanges() { return messagesTo(C::kPresetValueAddress, C::kChainChange); }
  QStringList shownTypes() {
    QStringList out;
    for (EffectItem* it : view().items()) out << it->effect()->type;
    return out;
  }
  QString toastText() {
    // Returns an empty string when no toast is showing.
    ToastWidget* toast = Toast::current(instance());
    return toast ? toast->message() : QString();
  }
  // Every re-read of the device's current preset (requests carry no index).
  size_t rereads() {
    size_t n = 0;
    // A re-read body is exactly 4 bytes, only the sub-command. Longer bodies, which carry an
    // index, are not counted.
    for (const auto& body : messagesTo(C::kPresetValueAddress, C::kCurrentPreset)) n += body.size() == 4 ? 1 : 0;
    return n;
  }
  void unplug() {
    harness.midi.unplugDevice();
    // Two virtual seconds let the device manager notice the unplug. A failed assertion returns
    // only from this helper.
    advance(2000);
    ASSERT_EQ(ZrDeviceManager::of(instance()).getCurrentDevice(), nullptr);
  }
  void fillChain() {
    // Adds EQ modules, waiting 200 ms after each for the device's answer, until the chain holds
    // 12, the limit the toast text names. clearSent then hides these set-up messages from the
    // test.
    while (chain().effects.size() < 12) {
      ASSERT_TRUE(chain().addEffect(chain().newEffect(QStringLiteral("EQ"))));
      advance(200);
    }
    clearSent();
  }

  // A drag in window coordinates through `source`, in fractional pixels.
  void sendMouse(QWidget* source, QEvent::Type type, QPointF global, Qt::MouseButton button = Qt::LeftButton) {
    // The left button counts as held during the press and the moves so the widgets see a drag.
    // Only the release reports no buttons.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The local position is computed from the fractional global point, so sub-pixel offsets reach
    // the event.
    QMouseEvent event(type, source->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(source, &event);
  }
  // Drags bar button `typeId` so that the dragged picture's left edge ends
  // `offset` px from module q's left edge, over its middle, and drops. The
  // last steps go to the drag itself: the application hands widgets whole
  // global pixels.
  void dragFromBar(int typeId, int q, double offset) {
    // In the tests, button 4 places module 4, the same module that appending AMP sends.
    EffectMenuButton* button = view().moduleBar()->buttons().at(static_cast<size_t>(typeId));
    // Grab point inside the button. Its x is added back below so that the picture's left edge, not
    // the pointer, lands at the module's left edge plus `offset`.
    const QPointF grab(20, 17);
    const QPointF start = button->mapToGlobal(grab);
    sendMouse(button, QEvent::MouseButtonPress, start);
    // A 30 px diagonal move is enough to start the drag.
    sendMouse(button, QEvent::MouseMove, start + QPointF(30, -30), Qt::NoButton);
    ASSERT_NE(ChainDrag::active(), nullptr);
    EffectItem* target = item(q);
    const double y = target->mapToGlobal(QPointF(0, target->pictureRect().center().y())).y();
    // With offset -10.1 the picture's left edge lies 10.1 px left of module q's left edge,
    // vertically at the centre of its picture.
    const QPointF over(target->moduleLeft() + offset + grab.x(), y);
    ChainDrag::active()->moveTo(over);
    ASSERT_TRUE(target->isHovered());
    ChainDrag::active()->dropAt(over);
  }
};

TEST_F(ChainEditor, ShowsTheDevicesChainWithTheFirstModuleSelected) {
  EXPECT_EQ(shownTypes(), (QStringList{"DYN", "FREQ", "WAH"}));
  EXPECT_EQ(chain().effects.at(1)->name, QStringLiteral("Octave Stack"));
  EXPECT_EQ(chain().currentIndex(), 0);
  EXPECT_EQ(chain().currentSlotId, 0);
  EXPECT_EQ(view().moduleBar()->buttons().size(), 16u);
}

// One chain edit: its test name, the action on the controller, and the exact body it must send.
struct CommandCase {
  const char* name;
  std::function<void(EffectController&)> act;
  Bytes body;
};

class ChainCommands : public ChainEditor, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ChainCommands, SendTheChainChangeOfTheEdit) {
  // Each case must send exactly one chain change, compared byte for byte.
  GetParam().act(chain());
  const auto sent = chainChanges();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front(), GetParam().body);
}

// On the three-module chain, appending AMP goes to new position 3 with module 4. Inserting FX LOOP
// at 1 sends module 12. Replacing slot 0 with IR sends old and new position 0 and the first user
// IR id. A move sends module and algorithm -1. Deleting the module at 1 sends new position -1.
INSTANTIATE_TEST_SUITE_P(
    ChainEditor, ChainCommands,
    ::testing::Values(
        CommandCase{"AppendSendsTheCategoryAndItsFirstModel",
                    [](EffectController& c) { c.addEffect(c.newEffect(QStringLiteral("AMP"))); },
                    chainBody(C::kChainChange, -1, 3, 4, 0)},
        CommandCase{"InsertSendsThePosition",
                    [](EffectController& c) { c.insertEffect(c.newEffect(QStringLiteral("FX LOOP")), 1); },
                    chainBody(C::kChainChange, -1, 1, 12, 0)},
        CommandCase{"ReplaceSendsThePositionTwice",
                    [](EffectController& c) { c.coverEffect(c.newEffect(QStringLiteral("IR")), 0); },
                    chainBody(C::kChainChange, 0, 0, 6, ZrModelManagerCenter::kUserIRFirstFxid)},
        CommandCase{"MoveSendsNoModule", [](EffectController& c) { c.moveTo(0, 2); },
                    chainBody(C::kChainChange, 0, 2, -1, -1)},
        CommandCase{"DeleteSendsNoNewPosition", [](EffectController& c) { c.removeEffect(c.effects.at(1)); },
                    chainBody(C::kChainChange, 1, -1, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainEditor, MovingAModuleToItsOwnPlaceSendsNothing) {
  // Moving a module from 1 to 1 changes nothing, so nothing is sent.
  chain().moveTo(1, 1);
  EXPECT_TRUE(chainChanges().empty());
}

TEST_F(ChainEditor, ATypeWithoutACatalogueCategoryIsRefusedLocally) {
  // NOPE has no catalogue category, so append, insert and replace all fail before any message, and
  // the chain keeps three modules.
  EXPECT_FALSE(chain().addEffect(chain().newEffect(QStringLiteral("NOPE"))));
  EXPECT_FALSE(chain().insertEffect(chain().newEffect(QStringLiteral("NOPE")), 0));
  EXPECT_FALSE(chain().coverEffect(chain().newEffect(QStringLiteral("NOPE")), 0));
  EXPECT_EQ(chain().effects.size(), 3u);
  EXPECT_TRUE(chainChanges().empty());
}

TEST_F(ChainEditor, AFullChainRefusesAppendInsertAndPasteAsNewButReplaces) {
  fillChain();
  // Copies first so that the paste below is refused because the chain is full, not because nothing
  // was copied.
  chain().copyEffect(chain().effects.at(0));
  EXPECT_FALSE(chain().addEffect(chain().newEffect(QStringLiteral("AMP"))));
  EXPECT_EQ(toastText(), QStringLiteral("The effects chain supports up to 12 modules"));
  EXPECT_FALSE(chain().insertEffect(chain().newEffect(QStringLiteral("AMP")), 0));
  // The refused paste returns a future that is already finished and holds false.
  zr::Future<bool> pasted = chain().pasteInsertEffect(0);
  ASSERT_TRUE(pasted.isDone());
  EXPECT_FALSE(*pasted.outcome()->value);
  EXPECT_TRUE(chainChanges().empty());
  EXPECT_TRUE(messagesTo(C::kPresetValueAddress, C::kChainPaste).empty());

  // Replacing keeps the count at 12, so both replacements are allowed. The paste over slot 5
  // completes during the 200 ms wait.
  EXPECT_TRUE(chain().coverEffect(chain().newEffect(QStringLiteral("AMP")), 11));
  zr::Future<bool> over = chain().pasteCoverEffect(5);
  advance(200);
  // Only the replacement of slot 11 is a chain change; the paste goes out as a paste message.
  EXPECT_EQ(chainChanges().size(), 1u);
  ASSERT_TRUE(over.isDone());
  EXPECT_TRUE(*over.outcome()->value);
  EXPECT_EQ(chain().effects.size(), 12u);
  EXPECT_EQ(chain().effects.at(11)->type, QStringLiteral("AMP"));
}

TEST_F(ChainEditor, InsertAndDeleteBeforeTheSelectionKeepTheSameModuleSelected) {
  chain().setCurrentIndex(1);  // FREQ, slot 1
  ZrChainSelection& selection = instance().singletons().get<ZrChainSelection>();
  chain().insertEffect(chain().newEffect(QStringLiteral("AMP")), 0);
  EXPECT_EQ(chain().currentIndex(), 2);
  // Until the device's push the parameter commands still find FREQ where
  // the device has it.
  EXPECT_EQ(selection.selectedPosition(), 1);
  // Once the device's chain push has arrived, the selection follows the device to position 2, and
  // FREQ keeps slot id 1.
  advance(300);
  EXPECT_EQ(chain().currentIndex(), 2);
  EXPECT_EQ(chain().currentSlotId, 1);
  EXPECT_EQ(selection.selectedPosition(), 2);

  // Deleting the AMP at 0 moves the local index back to 1 at once. The device position stays 2
  // until the next push.
  chain().removeEffect(chain().effects.at(0));
  EXPECT_EQ(chain().currentIndex(), 1);
  EXPECT_EQ(selection.selectedPosition(), 2);
  advance(300);
  EXPECT_EQ(shownTypes(), (QStringList{"DYN", "FREQ", "WAH"}));
  EXPECT_EQ(chain().currentIndex(), 1);
  EXPECT_EQ(chain().effects.at(static_cast<size_t>(chain().currentIndex()))->type, QStringLiteral("FREQ"));
}

TEST_F(ChainEditor, AParameterEditAfterALocalInsertGoesToTheSelectedModulesSlot) {
  chain().setCurrentIndex(2);  // WAH, slot 2
  // The insert shifts WAH to local index 3. The parameter edit sent before any push must still
  // address slot 2, which readLe32 reads at byte 4.
  chain().insertEffect(chain().newEffect(QStringLiteral("AMP")), 0);
  clearSent();
  ASSERT_TRUE(model().algKnobChangeValue(0, 3.0));
  const auto sent = messagesTo(C::kPresetValueAddress, C::kParameterValue);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(zr::virt::readLe32(sent.front(), 4), 2);
}

TEST_F(ChainEditor, APlacedModuleShowsTheDevicesValuesAfterOneRereadWithTheSelectionKept) {
  // Every new module on the device gets 16 values of 7.5, so the local model can show 7.5 only
  // after reading them back.
  device().setNewModuleValues([](int, int32_t) { return std::vector<float>(16, 7.5f); });
  chain().setCurrentIndex(1);
  chain().insertEffect(chain().newEffect(QStringLiteral("AMP")), 0);
  advance(500);
  // Exactly one re-read of the current preset follows the insert, and it has finished within 500
  // ms.
  EXPECT_EQ(rereads(), 1u);
  EXPECT_FALSE(chain().isRereadPending());
  // slotIdAt(0) gives the slot of the module placed at position 0.
  const int added = model().slotIdAt(0);
  ASSERT_GE(added, 0);
  EXPECT_EQ(model().parameterValue(added, 0), 7.5);
  EXPECT_EQ(chain().currentIndex(), 2);
  EXPECT_EQ(chain().currentSlotId, 1);
}

TEST_F(ChainEditor, APresetReadBeforeThePushDropsTheReread) {
  // The read's answer overtakes the late push.
  device().setLateAnswersKeepOrder(false);
  // The chain push is held back 1000 ms, so the preset read requested next is answered first.
  device().addFault(ScriptedFault::late({C::kPresetValueAddress, static_cast<uint32_t>(C::kChainChange)}, 1000));
  chain().addEffect(chain().newEffect(QStringLiteral("AMP")));
  // The answer to this read clears the pending re-read, so no re-read is sent even after the late
  // push arrives.
  model().requestPresetWithIndex(model().currentPresetIndex);
  advance(300);
  EXPECT_FALSE(chain().isRereadPending());
  advance(1500);
  EXPECT_EQ(rereads(), 0u);
}

TEST_F(ChainEditor, ARereadWithoutAnAnswerEndsWithTheTimeoutToast) {
  // The device never answers re-reads. After 5500 ms the re-read has ended with the timeout toast.
  device().addFault(ScriptedFault::silent({C::kPresetValueAddress, static_cast<uint32_t>(C::kCurrentPreset)}));
  chain().addEffect(chain().newEffect(QStringLiteral("AMP")));
  advance(5500);
  EXPECT_EQ(toastText(), QStringLiteral("Data transfer timeout. Please try again."));
  EXPECT_FALSE(chain().isRereadPending());
}

TEST_F(ChainEditor, CopyAndPasteSendTheCopiedValuesInCatalogueOrder) {
  // Parameter 1 of slot 0 is set to 6.25 so the copy can be checked for that exact value.
  ASSERT_TRUE(model().setParameterValue(0, 1, 6.25));
  chain().copyEffect(chain().effects.at(0));
  EXPECT_EQ(toastText(), QStringLiteral("Copy Success"));
  // Copying is local: nothing is sent to the preset value address.
  EXPECT_TRUE(messagesTo(C::kPresetValueAddress).empty());
  ASSERT_TRUE(chain().copiedParams);
  const auto algorithm = instance().singletons().get<ZrModelManagerCenter>().getAlgorithm(0, 0);
  // One copied value per knob of the catalogue's algorithm (0, 0), in the knob list's order.
  ASSERT_EQ(chain().copiedParams->size(), algorithm->knobList.size());
  EXPECT_EQ(chain().copiedParams->at(1), 6.25);

  zr::Future<bool> pasted = chain().pasteInsertEffect(3);
  advance(300);
  ASSERT_TRUE(pasted.isDone());
  EXPECT_TRUE(*pasted.outcome()->value);
  EXPECT_EQ(toastText(), QStringLiteral("Paste Success"));
  EXPECT_EQ(shownTypes(), (QStringList{"DYN", "FREQ", "WAH", "DYN"}));
  const auto sent = messagesTo(C::kPresetValueAddress, C::kChainPaste);
  ASSERT_EQ(sent.size(), 1u);
  // The first 11 bytes follow the chainBody layout with the paste code: new position 3, module 0,
  // algorithm 0.
  Bytes head(sent.front().begin(), sent.front().begin() + 11);
  EXPECT_EQ(head, chainBody(C::kChainPaste, -1, 3, 0, 0));
  // After the header come four bytes per copied value; a 10-knob algorithm, for example, gives 11
  // + 40 bytes.
  EXPECT_EQ(sent.front().size(), 11 + 4 * algorithm->knobList.size());
}

TEST_F(ChainEditor, ALostPasteConfirmationTimesOutWhileOtherEditsGoOn) {
  chain().copyEffect(chain().effects.at(0));
  device().addFault(ScriptedFault::silent({C::kPresetValueAddress, static_cast<uint32_t>(C::kChainPaste)}));
  // The paste's confirmation never comes. The move below is still sent and answered while the
  // paste waits.
  zr::Future<bool> pasted = chain().pasteCoverEffect(2);
  advance(200);
  EXPECT_FALSE(pasted.isDone());
  chain().moveTo(0, 1);
  advance(300);
  EXPECT_EQ(chainChanges().size(), 1u);
  advance(5000);
  // After 5500 ms in all, the paste ends false with the timeout toast.
  ASSERT_TRUE(pasted.isDone());
  EXPECT_FALSE(*pasted.outcome()->value);
  EXPECT_EQ(toastText(), QStringLiteral("Data transfer timeout. Please try again."));
}

TEST_F(ChainEditor, AnUnplugDuringAPendingPasteOrRereadEndsThemQuietly) {
  chain().copyEffect(chain().effects.at(0));
  device().addFault(ScriptedFault::silent({C::kPresetValueAddress, static_cast<uint32_t>(C::kChainPaste)}));
  device().addFault(ScriptedFault::silent({C::kPresetValueAddress, static_cast<uint32_t>(C::kCurrentPreset)}));
  zr::Future<bool> pasted = chain().pasteInsertEffect(0);
  chain().addEffect(chain().newEffect(QStringLiteral("AMP")));
  advance(300);
  // Unplugging settles both pending operations without waiting for the timeout: the paste ends
  // false and the controller is unregistered.
  unplug();
  ASSERT_TRUE(pasted.isDone());
  EXPECT_FALSE(*pasted.outcome()->value);
  EXPECT_FALSE(instance().controllers().isRegistered<EffectController>());
  // Six more seconds cover any timeout that might still fire against the leftover page.
  advance(6000);
  // The page that outlives the device takes no input.
  QTest::mouseClick(item(1), Qt::LeftButton, Qt::NoModifier, item(1)->pictureRect().center());
  QTest::mouseClick(view().moduleBar()->buttons().at(3), Qt::LeftButton);
  // The module left on the page is disabled, so the clicks above neither select nor switch
  // anything.
  EXPECT_FALSE(item(1)->isEnabled());
}

TEST_F(ChainEditor, ADamagedChainPushLeavesTheChainAsItWas) {
  // The chain push that the move triggers arrives truncated to 6 bytes. The model must keep its
  // slot order, and the view must keep its chain.
  device().addFault(ScriptedFault::truncated({C::kPresetValueAddress, static_cast<uint32_t>(C::kChainChange)}, 6)
                        .onlyAnswer({C::kPresetValueAddress, static_cast<uint32_t>(C::kChainBlock)}));
  const auto before = model().currentPreset->slot;
  chain().moveTo(0, 2);
  advance(300);
  EXPECT_EQ(model().currentPreset->slot.effectSlotSequence, before.effectSlotSequence);
  EXPECT_EQ(shownTypes(), (QStringList{"DYN", "FREQ", "WAH"}));
}

TEST_F(ChainEditor, OverloadOneTurnsEveryModuleOffAndTwoOnlyWarns) {
  // Overload level 2 only shows the toast. Level 1 switches every module off and sets each slot
  // state to -1.
  device().overload(2);
  advance(200);
  EXPECT_EQ(toastText(), QStringLiteral("System Overload"));
  EXPECT_TRUE(chain().effects.at(0)->isOn);
  device().overload(1);
  advance(200);
  for (const auto& effect : chain().effects) EXPECT_FALSE(effect->isOn);
  const std::vector<int>& states = *model().currentPreset->slot.effectSlotState;
  for (int state : states) EXPECT_EQ(state, -1);
}

TEST_F(ChainEditor, ANewPresetSelectsTheFirstModuleAndAChainPushKeepsTheSelection) {
  chain().setCurrentIndex(2);
  // Moving the selected WAH to 0 keeps it selected, now at index 0 and still slot 2.
  chain().moveTo(2, 0);
  advance(300);
  EXPECT_EQ(shownTypes(), (QStringList{"WAH", "DYN", "FREQ"}));
  EXPECT_EQ(chain().currentIndex(), 0);
  EXPECT_EQ(chain().currentSlotId, 2);
  chain().setCurrentIndex(1);
  // Selecting preset 4 on the device resets the selection to the first module.
  device().select(4);
  advance(500);
  EXPECT_EQ(chain().currentIndex(), 0);
}

// ---- on screen ----------------------------------------------------------------------------

struct BarDropCase {
  const char* name;
  // Distance in px from module 1's left edge to the dragged picture's left edge.
  double offset;
  Bytes body;  // dropped over module 1
};

class BarDrops : public ChainEditor, public ::testing::WithParamInterface<BarDropCase> {};

TEST_P(BarDrops, PlaceTheModuleByTheZoneOfThePicturesLeftEdge) {
  // Type button 4 is dragged over module 1.
  dragFromBar(4, 1, GetParam().offset);
  const auto sent = chainChanges();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front(), GetParam().body);
  EXPECT_FALSE(chain().isDragging);
  EXPECT_EQ(ChainDrag::active(), nullptr);
}

// The replace zone includes both of its limits: offsets -10 and 10 replace module 1. Just outside
// it, -10.1 inserts at 1 and 10.1 inserts at 2.
INSTANTIATE_TEST_SUITE_P(
    ChainEditor, BarDrops,
    ::testing::Values(BarDropCase{"JustPastLeftInsertsBefore", -10.1, chainBody(C::kChainChange, -1, 1, 4, 0)},
                      BarDropCase{"OnTheLeftLimitReplaces", -10, chainBody(C::kChainChange, 1, 1, 4, 0)},
                      BarDropCase{"OnTheRightLimitReplaces", 10, chainBody(C::kChainChange, 1, 1, 4, 0)},
                      BarDropCase{"JustPastRightInsertsAfter", 10.1, chainBody(C::kChainChange, -1, 2, 4, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainEditor, TheZoneFollowsTheModuleAfterTheWindowWasResized) {
  // After the navigator narrows to 1100 px and 50 ms pass, the same -10.1 drop must still insert
  // before module 1.
  shown.navigator->resize(1100, 740);
  advance(50);
  dragFromBar(4, 1, -10.1);
  const auto sent = chainChanges();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front(), chainBody(C::kChainChange, -1, 1, 4, 0));
}

TEST_F(ChainEditor, AModuleDraggedOntoAnotherMovesThereAndOntoItselfNothing) {
  EffectItem* source = item(0);
  const QPointF grab = QPointF(source->pictureRect().center());
  const QPointF start = source->mapToGlobal(grab);
  sendMouse(source, QEvent::MouseButtonPress, start);
  // A 15 px move starts the drag. The move back to 2 px from the start keeps the pointer over its
  // own module, which must not show hover.
  sendMouse(source, QEvent::MouseMove, start + QPointF(15, 0), Qt::NoButton);
  ASSERT_NE(ChainDrag::active(), nullptr);
  EXPECT_TRUE(chain().isDragging);
  // Its own view refuses it.
  sendMouse(source, QEvent::MouseMove, start + QPointF(2, 0), Qt::NoButton);
  EXPECT_FALSE(item(0)->isHovered());
  EffectItem* target = item(2);
  const QPointF over = target->mapToGlobal(QPointF(target->pictureRect().center()));
  sendMouse(source, QEvent::MouseMove, over, Qt::NoButton);
  EXPECT_TRUE(item(2)->isHovered());
  sendMouse(source, QEvent::MouseButtonRelease, over);
  EXPECT_FALSE(chain().isDragging);
  const auto sent = chainChanges();
  ASSERT_EQ(sent.size(), 1u);
  // Moving from 0 to 2 sends module and algorithm -1, as in the move case.
  EXPECT_EQ(sent.front(), chainBody(C::kChainChange, 0, 2, -1, -1));
}

TEST_F(ChainEditor, EscapeCancelsADragAndLowersTheFlag) {
  EffectItem* source = item(1);
  const QPointF start = source->mapToGlobal(QPointF(source->pictureRect().center()));
  sendMouse(source, QEvent::MouseButtonPress, start);
  sendMouse(source, QEvent::MouseMove, start + QPointF(40, 0), Qt::NoButton);
  ASSERT_TRUE(chain().isDragging);
  // Escape is sent to the window. The drag ends and nothing is sent.
  QTest::keyClick(source->window(), Qt::Key_Escape);
  EXPECT_FALSE(chain().isDragging);
  EXPECT_EQ(ChainDrag::active(), nullptr);
  EXPECT_TRUE(chainChanges().empty());
}

TEST_F(ChainEditor, ATapSelectsAModuleAndItsButtonSwitchesIt) {
  QTest::mouseClick(item(2), Qt::LeftButton, Qt::NoModifier, item(2)->pictureRect().center());
  EXPECT_EQ(chain().currentIndex(), 2);
  // Clicking item 1's switch leaves the selection at 2 and sends one slot switch: slot 1 in bytes
  // 4 to 7 and state 0 in bytes 8 to 11. After 200 ms module 1 is off.
  QTest::mouseClick(item(1), Qt::LeftButton, Qt::NoModifier, item(1)->switchRect().center());
  EXPECT_EQ(chain().currentIndex(), 2);
  const auto sent = messagesTo(C::kPresetValueAddress, C::kSlotSwitch);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(zr::virt::readLe32(sent.front(), 4), 1);
  EXPECT_EQ(zr::virt::readLe32(sent.front(), 8), 0);
  advance(200);
  EXPECT_FALSE(chain().effects.at(1)->isOn);
}

TEST_F(ChainEditor, TheModuleMenuOpensOnAMouseRightPressWithPasteGreyedUntilACopy) {
  // A right press from a pen device opens no menu; the mouse right press below does.
  QPointingDevice pen(QStringLiteral("pen"), 4242, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position, 1, 3);
  const QPointF at = QPointF(item(1)->pictureRect().center());
  QMouseEvent penPress(QEvent::MouseButtonPress, at, item(1)->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                       Qt::NoModifier, &pen);
  QCoreApplication::sendEvent(item(1), &penPress);
  EXPECT_EQ(item(1)->openMenu(), nullptr);

  QTest::mousePress(item(1), Qt::RightButton, Qt::NoModifier, at.toPoint());
  ContextMenu* menu = item(1)->openMenu();
  ASSERT_NE(menu, nullptr);
  auto* paste = menu->findChild<ChainMenuEntry*>(QStringLiteral("Paste"));
  ASSERT_NE(paste, nullptr);
  // Paste is drawn in the greyed colour while nothing is copied.
  EXPECT_EQ(paste->colour(), EffectItem::kMenuGreyed);
  auto* copy = menu->findChild<ChainMenuEntry*>(QStringLiteral("Copy"));
  QTest::mouseClick(copy, Qt::LeftButton);
  advance(200);
  ASSERT_TRUE(chain().copiedEffect);
  EXPECT_EQ(chain().copiedEffect->type, QStringLiteral("FREQ"));

  QTest::mousePress(item(2), Qt::RightButton, Qt::NoModifier, at.toPoint());
  menu = item(2)->openMenu();
  ASSERT_NE(menu, nullptr);
  paste = menu->findChild<ChainMenuEntry*>(QStringLiteral("Paste"));
  // Once FREQ is copied, Paste uses the normal text colour.
  EXPECT_EQ(paste->colour(), EffectItem::kMenuText);
  QTest::mouseClick(paste, Qt::LeftButton);
  advance(300);
  const auto sent = messagesTo(C::kPresetValueAddress, C::kChainPaste);
  ASSERT_EQ(sent.size(), 1u);
  // Pasting on item 2 covers it: old and new position 2, module 1, algorithm 0.
  EXPECT_EQ(Bytes(sent.front().begin(), sent.front().begin() + 11), chainBody(C::kChainPaste, 2, 2, 1, 0));
}

TEST_F(ChainEditor, TheHalfAreasAddATypeFromTheirMenu) {
  ContextMenu* menu = view().leftArea()->openMenu(view().leftArea()->mapToGlobal(QPoint(10, 10)));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->findChild<ChainMenuEntry*>(QStringLiteral("Paste"))->colour(), 0xFF9E9E9E);
  ContextMenu* types = view().leftArea()->openTypeMenu(view().leftArea()->mapToGlobal(QPoint(10, 10)));
  ASSERT_NE(types, nullptr);
  advance(200);
  // Choosing DLY from the left area's type menu inserts it at position 0, with module 9 and
  // algorithm 0.
  QTest::mouseClick(types->findChild<ChainMenuEntry*>(QStringLiteral("DLY")), Qt::LeftButton);
  EXPECT_EQ(shownTypes().front(), QStringLiteral("DLY"));
  const auto sent = chainChanges();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent.front(), chainBody(C::kChainChange, -1, 0, 9, 0));
}

}  // namespace
}  // namespace zr::test

namespace zr::test {
namespace {

TEST_F(ChainEditor, RenamingAUserCloneRenamesItsModulesWithoutAPresetRead) {
  chain().coverEffect(chain().newEffect(QStringLiteral("CLONE")), 0);
  // One rename changes both modules, so the modules at 0 and 2 carry the same clone model, while
  // FREQ at 1 keeps its name.
  chain().coverEffect(chain().newEffect(QStringLiteral("CLONE")), 2);
  advance(1000);
  clearSent();
  ASSERT_TRUE(model().renameUserClone(0, QStringLiteral("Warm Stack")));
  advance(500);
  EXPECT_EQ(item(0)->effect()->name, QStringLiteral("Warm Stack"));
  EXPECT_EQ(item(2)->effect()->name, QStringLiteral("Warm Stack"));
  EXPECT_EQ(item(1)->effect()->name, QStringLiteral("Octave Stack"));
  // The new names arrive without any message to the preset data address, so no preset was read.
  EXPECT_TRUE(messagesTo(C::kPresetDataAddress).empty());

  // A module whose model the catalogue lacks keeps its text.
  item(2)->effect()->algId = ZrModelManagerCenter::kUserCloneFirstFxid + 77;
  instance().eventBus().fire(ZrMessageNoticeEvent(C::kUserCloneRenameAddress));
  advance(50);
  EXPECT_EQ(item(2)->effect()->name, QStringLiteral("Warm Stack"));
}

}  // namespace
}  // namespace zr::test
