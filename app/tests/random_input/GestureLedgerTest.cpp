// The random input's ledger on hand-made sequences of gestures and of the
// writes the virtual device takes (sent to it directly, as the library's
// pump would hand them over), each case with the failures it must report.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GestureLedger.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace {

using zr::test::GestureLedger;
using Change = zr::virt::Change;
using Answer = GestureLedger::Answer;

// The device, the ledger and the gestures and writes of one sequence. Each
// preset's number is its slot: nothing moves.
struct Sequence {
  // The virtual clock: send moves it on before each message, and a late fault's delay is counted
  // on it.
  zr::virt::VirtualScheduler scheduler;
  zr::virt::VirtualMidiDevice midi;
  // Members are built in declaration order, so the device can be served from a scheduler and midi
  // device that already exist, and the ledger is bound to it afterwards; moving these lines would
  // hand either one an unbuilt object.
  zr::virt::VirtualDeviceServer& device = midi.serveDevice(&scheduler);
  GestureLedger ledger{device};

  // Each message a while after what came before, as a user's gestures are:
  // the host has heard the device's word by then.
  void send(std::uint32_t address, std::uint8_t type, const std::vector<std::int32_t>& ints,
            const std::string& text = {}) {
    // A 200 ms gap before each write, so any answer held back from the previous message has
    // arrived unless a fault holds it longer, as lateAnswer's 5000 does.
    scheduler.advance(200);
    zr::virt::DeviceMessage message;
    message.address = address;
    message.type = type;
    // Each int goes into the body through appendLe as 4 bytes, in the order given.
    for (const std::int32_t v : ints) zr::virt::appendLe(message.body, v, 4);
    if (!text.empty()) {
      message.body.insert(message.body.end(), text.begin(), text.end());
      // A name is zero-padded to 17 bytes: "Saved" is 5 bytes, so 12 zeros follow it.
      message.body.resize(message.body.size() + 17 - text.size(), 0);
    }
    // The message reaches the device directly, with no host code in between, so the ledger judges
    // exactly this write.
    device.respond(message);
  }
  // The first int selects what the write does and the second is the slot; the style case below
  // sends a different first int to the same address.
  void hostSwitch(int slot) { send(0x10000001, 0x12, {0x010A0001, slot}); }
  void hostSave(int slot) { send(0x05000001, 0x12, {slot}, "Saved"); }
  void hostDelete(int slot) { send(0x05000005, 0x12, {slot}); }
  void hostPaste(int from, int to) { send(0x05000006, 0x12, {from, to}); }
  // An answer held back for a while: the unit's word after it waits too.
  void lateAnswer() {
    // The fault holds back the device's answer to address 0x11000000 for 5000 ms, and the send
    // right after triggers it.
    device.addFault(zr::virt::ScriptedFault::late({0x11000000, {}}, 5000));
    send(0x11000000, 0x11, {});
  }
  // Edits the working copy; the drop cases call it before a click so that a later switch discards
  // those edits.
  void knob() { device.turn(0, 1, 0.25F); }
  int playing() {
    const zr::virt::VirtualDeviceState s = device.snapshot();
    // Because no preset moves, the number at the current index is also its slot.
    return s.presetNumber(s.currentIndex());
  }

  // Records a click that allows a style or a switch for this one preset, with the playing preset
  // as its current one; the returned entry lets question name the click as its opener.
  std::size_t click(int number) {
    return ledger.saw({"click on " + std::to_string(number), "click", {number}, {Change::Style, Change::Select}, -1,
                       playing()});
  }
  // A menu allows all four list writes until narrow cuts them down to the entry chosen.
  std::size_t menu(std::vector<int> numbers) {
    return ledger.saw({"menu", "menu", std::move(numbers), {Change::Delete, Change::Copy, Change::Rename, Change::Style},
                       -1, playing()});
  }
  std::size_t saveAs() {
    // Save As targets the playing preset and may only switch to it.
    return ledger.saw({"Save As", "Save As", {playing()}, {Change::Select}, playing(), playing()});
  }
  std::size_t question(std::optional<std::size_t> opener) {
    // Opens a save question about the playing preset; an empty opener means it was opened by no
    // gesture.
    return ledger.saveQuestionOpened(playing(), opener, "click's question");
  }
};

struct LedgerCase {
  const char* what;
  std::function<void(Sequence&)> run;
  // A part of each failure reported, in order; none: the sequence passes.
  std::vector<std::string> failures;
  // Lets gtest print a failing case by its what text instead of its bytes.
  friend void PrintTo(const LedgerCase& c, std::ostream* os) { *os << c.what; }
};

class Ledger : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(Ledger, HoldsEachWriteAgainstTheGesturesMadeBeforeIt) {
  Sequence s;
  GetParam().run(s);
  const std::vector<std::string> failures = s.ledger.writesNotChosen();
  // Asserting the count first stops the loop below from indexing past the shorter list; the
  // printed list shows what was actually reported.
  ASSERT_EQ(failures.size(), GetParam().failures.size()) << ::testing::PrintToString(failures);
  // Failures are matched by substring and in order: the i-th reported failure must contain the
  // i-th expected part.
  for (std::size_t i = 0; i < failures.size(); ++i)
    EXPECT_NE(failures[i].find(GetParam().failures[i]), std::string::npos) << failures[i];
}

const char* const kUnchosen = "was chosen by no gesture";
const char* const kDropped = "dropped the working copy's edits";

INSTANTIATE_TEST_SUITE_P(
    Cases, Ledger,
    ::testing::Values(
        LedgerCase{"AClickLicensesASwitchToItsRow",
                   [](Sequence& s) {
                     s.click(5);
                     s.hostSwitch(5);
                   },
                   {}},
        LedgerCase{"ASwitchBeforeItsClickFails",
                   [](Sequence& s) {
                     s.hostSwitch(5);
                     s.click(5);
                   },
                   {kUnchosen}},
        LedgerCase{"OneClickLicensesOneSwitch",
                   [](Sequence& s) {
                     s.click(5);
                     s.hostSwitch(5);
                     // The click has already licensed one switch, so the second switch has nothing
                     // left to license it.
                     s.hostSwitch(5);
                   },
                   {kUnchosen}},
        LedgerCase{"AClickLicensesEitherItsSwitchOrItsStyle",
                   [](Sequence& s) {
                     s.click(5);
                     s.hostSwitch(5);
                     // This write follows the switch that already used the click, so it is
                     // reported as unchosen.
                     s.send(0x10000001, 0x12, {0x01010004, 5}, "Pop");
                   },
                   {kUnchosen}},
        LedgerCase{"ASwitchLostOnItsWayInUsesUpItsClick",
                   [](Sequence& s) {
                     s.click(5);
                     // The first switch below is marked unheard, yet the case still reports the
                     // second one as unchosen.
                     s.device.addFault(zr::virt::ScriptedFault::unheard({0x10000001, 0x010A0001}));
                     s.hostSwitch(5);
                     s.hostSwitch(5);
                   },
                   {kUnchosen}},
        LedgerCase{"AnEarlierClicksSwitchCannotComeAfterALaterOnes",
                   [](Sequence& s) {
                     s.click(5);
                     s.click(6);
                     s.hostSwitch(6);
                     // The switch to 5 comes after click 6's switch, and this is the write
                     // reported.
                     s.hostSwitch(5);
                   },
                   {"switch of preset 5"}},
        LedgerCase{"AnEarlierClicksSwitchSentAfterALaterClickFails",
                   [](Sequence& s) {
                     s.click(5);
                     s.click(6);
                     // Here the failure names the later click that the switch to 5 went after.
                     s.hostSwitch(5);
                     s.hostSwitch(6);
                   },
                   {"went after click on 6"}},
        LedgerCase{"ASwitchTakenBeforeALaterClickStands",
                   [](Sequence& s) {
                     s.click(5);
                     s.hostSwitch(5);
                     s.click(6);
                     s.hostSwitch(6);
                   },
                   {}},
        LedgerCase{"ASwitchWhileItsSaveQuestionIsOpenFails",
                   [](Sequence& s) {
                     s.knob();
                     // The knob leaves edits, so the question is open when the switch arrives, and
                     // two failures are reported: the switch was unchosen and the edits were
                     // dropped.
                     s.question(s.click(5));
                     s.hostSwitch(5);
                   },
                   {kUnchosen, kDropped}},
        LedgerCase{"AMenusConfirmedDeleteGoesOncePerPreset",
                   [](Sequence& s) {
                     const std::size_t menu = s.menu({7, 8});
                     s.ledger.narrow(menu, {Change::Delete});
                     s.ledger.answered(menu, Answer::Continue);
                     s.hostDelete(7);
                     s.hostDelete(8);
                     // The third write repeats preset 7; the earlier delete of 7 has already used
                     // that preset's license.
                     s.hostDelete(7);
                   },
                   {"delete of preset 7"}},
        LedgerCase{"ADeleteBeforeItsMenuFails",
                   [](Sequence& s) {
                     s.hostDelete(7);
                     s.menu({7});
                   },
                   {kUnchosen}},
        LedgerCase{"AMenusLicenseEndsWhenItsQuestionIsCancelled",
                   [](Sequence& s) {
                     const std::size_t menu = s.menu({7});
                     s.ledger.narrow(menu, {Change::Delete});
                     // Cancel ends the menu's license, so the delete that follows has none.
                     s.ledger.answered(menu, Answer::Cancel);
                     s.hostDelete(7);
                   },
                   {kUnchosen}},
        LedgerCase{"AMenuChoosingDeleteLicensesNoPaste",
                   [](Sequence& s) {
                     const std::size_t menu = s.menu({7});
                     s.ledger.narrow(menu, {Change::Delete});
                     s.ledger.answered(menu, Answer::Continue);
                     // After narrowing to Delete, the menu no longer allows a paste.
                     s.hostPaste(2, 7);
                   },
                   {"paste of preset 7"}},
        LedgerCase{"ASaveQuestionsSaveStoresTheCopyItOpenedOn",
                   [](Sequence& s) {
                     s.knob();
                     s.ledger.saveQuestionAnswered(s.question(s.click(5)), Answer::Continue);
                     // A save into slot 0 followed by the clicked switch passes: the copy saved is
                     // the one the question was opened on.
                     s.hostSave(0);
                     s.hostSwitch(5);
                   },
                   {}},
        LedgerCase{"ASaveOfACopyStartedUnderTheQuestionFails",
                   [](Sequence& s) {
                     s.knob();
                     const std::size_t question = s.question(s.click(5));
                     // After this select the unit edits a new copy, so the question's Continue
                     // does not cover a save of it.
                     s.device.select(0);  // the unit starts a new copy of the same preset
                     s.knob();
                     s.ledger.saveQuestionAnswered(question, Answer::Continue);
                     s.hostSave(0);
                   },
                   {"save of preset 0"}},
        LedgerCase{"EditsDroppedByASwitchWithoutAQuestionFail",
                   [](Sequence& s) {
                     s.knob();
                     s.click(5);
                     s.hostSwitch(5);
                   },
                   {kDropped}},
        LedgerCase{"EditsDroppedAfterCancelOnTheirQuestionPass",
                   [](Sequence& s) {
                     s.knob();
                     s.ledger.saveQuestionAnswered(s.question(s.click(5)), Answer::Cancel);
                     s.hostSwitch(5);
                   },
                   {}},
        LedgerCase{"CancelOnAQuestionAboutAnotherCopyDropsNothing",
                   [](Sequence& s) {
                     s.knob();
                     const std::size_t question = s.question(s.click(5));
                     // The question was about preset 0's copy; the edits are now on preset 2, so
                     // Cancel excuses nothing.
                     s.device.select(2);  // the unit steps away and edits there
                     s.knob();
                     s.ledger.saveQuestionAnswered(question, Answer::Cancel);
                     s.hostSwitch(5);
                   },
                   {kDropped}},
        LedgerCase{"OneCancelDropsOneCopy",
                   [](Sequence& s) {
                     s.knob();
                     s.ledger.saveQuestionAnswered(s.question(s.click(5)), Answer::Cancel);
                     s.hostSwitch(5);
                     // New edits after the first cancelled drop have no question of their own, so
                     // the second switch drops them.
                     s.knob();
                     s.click(6);
                     s.hostSwitch(6);
                   },
                   {kDropped}},
        LedgerCase{"AQuestionClosedByItsCrossLicensesNoSwitch",
                   [](Sequence& s) {
                     s.knob();
                     // Closing the question licenses neither the switch nor the drop, hence both
                     // failures.
                     s.ledger.saveQuestionAnswered(s.question(s.click(5)), Answer::Closed);
                     s.hostSwitch(5);
                   },
                   {kUnchosen, kDropped}},
        LedgerCase{"AnEditNotYetHeardExcusesTheDrop",
                   [](Sequence& s) {
                     s.click(5);
                     // The edit is made while the answer is held back, and this case expects no
                     // failure.
                     s.lateAnswer();
                     s.knob();
                     s.hostSwitch(5);
                   },
                   {}},
        LedgerCase{"ARacedSaveGoesIntoTheSlotChosenBeforeTheUnitsSwitch",
                   [](Sequence& s) {
                     s.ledger.answered(s.saveAs(), Answer::Continue);
                     s.lateAnswer();
                     s.device.select(9);
                     // Tells the ledger the unit has switched on its own, here to 9, while the
                     // answer is still late.
                     s.ledger.unitStepped();
                     s.hostSave(0);
                   },
                   {}},
        LedgerCase{"ARacedSaveIntoASlotChosenAfterTheUnitsSwitchFails",
                   [](Sequence& s) {
                     s.lateAnswer();
                     s.device.select(9);
                     s.ledger.unitStepped();
                     const std::size_t opening = s.saveAs();
                     // The slot is chosen after the unit's switch is noted, which is why the save
                     // into 3 below fails.
                     s.ledger.slotChosen(opening, 3);
                     s.ledger.answered(opening, Answer::Continue);
                     s.hostSave(3);
                   },
                   {"save of preset 3"}},
        LedgerCase{"ASaveOfAnotherCopyOutsideTheRaceFails",
                   [](Sequence& s) {
                     // Without lateAnswer there is no race, so the save of 0 after the unit moved
                     // to 9 fails.
                     s.ledger.answered(s.saveAs(), Answer::Continue);
                     s.device.select(9);
                     s.ledger.unitStepped();
                     s.hostSave(0);
                   },
                   {"save of preset 0"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
