#pragma once
// What the test itself saw drawn at each of its gestures, held against what
// the device did to its stored presets and which presets it played (its log
// of writes). The test reads the list view as it makes a gesture (the row
// under the pointer, the rows ticked, the preset drawn as current and the
// row drawn next to it, the slot chosen in Save As's sheet, the rows ticked
// in Import's location sheet), never what the window later asked: a window
// that took its presets at the wrong moment asks for a write on a preset
// nobody chose, and that write fails here.
//
// The ledger keeps time. A gesture licenses only writes the device took
// after it was made, each once, and only until it is withdrawn (its menu,
// sheet or question closed without choosing):
// - A delete, paste, rename or style on the presets a row's menu or the
//   toolbar acted on as drawn then (once the test saw which entry was
//   chosen, that entry's writes only), an import into the rows ticked in
//   Import's location sheet as its Import was pressed, a style on a row
//   clicked; one kind of write per gesture (a rename sheet's name and style
//   together), one write of that kind per preset.
// - One switch per click or key on a row, per arrow key to the row drawn
//   next to the current one, per Save As to the slot it saved into. Switches
//   go in the order they were settled (the gesture made, or its question
//   answered): once a switch a gesture settled later was taken, an earlier
//   gesture's switch can no longer come (the window replaced it or sent it),
//   and an earlier gesture's switch the device took only after a later
//   gesture had settled its own (taken after it) should have been replaced.
// - One save per save question or Save As sheet, into the preset drawn as
//   current when it opened (or the slot chosen in the sheet), storing the
//   working copy the device held then (or, when a switch was still on its
//   way, one it started later on that preset). A save the device took while
//   word of the unit's own switch still waited behind a late answer needs
//   only its slot, chosen before that switch: no window could know whose
//   working copy the device would store.
// - A host switch the device took while its working copy held edits drops
//   them: it must follow a save question about that very working copy (as
//   it opened and as it was answered) answered with Cancel, once per answer,
//   unless the device's word that the copy was edited still waited behind a
//   late answer (no window could know).
// - Every save question answered with Continue while the device still held
//   the edits it was opened on stored them, unless the user was told that a
//   command could not go.
//
// Threads: the test's (GUI) thread.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "virtual/VirtualDeviceAnswers.h"
#include "virtual/VirtualDeviceState.h"

namespace zr::virt {
class VirtualDeviceServer;
}

namespace zr::test {

class GestureLedger {
 public:
  // How a sheet or question was left.
  enum class Answer { Continue, Cancel, Closed };

  // What a gesture chose, as the test saw it drawn.
  struct Seen {
    std::string gesture;
    // The kind of gesture, for the counts ("click", "menu", "Save As", ...).
    std::string kind;
    // The presets it chose, and the writes it may lead to on them.
    std::vector<int> chosen;
    std::vector<zr::virt::Change> writes;
    // The preset a save it leads to stores into (-1: none), and the preset
    // drawn as current, whose working copy that save stores.
    int saveInto = -1;
    int current = -1;
  };

  explicit GestureLedger(zr::virt::VirtualDeviceServer& device);

  // A gesture made now; the device's working copy is taken with it. Returns
  // the entry's index.
  std::size_t saw(Seen seen);
  // The gesture at entry `index` (and the slots chosen under it) licenses
  // nothing from now on: its menu, sheet or question closed without choosing.
  void withdraw(std::size_t index);
  // Only these writes of entry `index` from now on: the entry chosen in its
  // menu, or the toolbar button pressed.
  void narrow(std::size_t index, const std::vector<zr::virt::Change>& writes);
  // The sheet or question entry `index` opened was answered now: Continue
  // settles it (a switch it leads to goes from now on), anything else
  // withdraws it.
  void answered(std::size_t index, Answer answer);
  // A slot chosen in the Save As sheet opened at entry `opening`: a save
  // into `number` of that sheet's working copy, and a switch to it.
  void slotChosen(std::size_t opening, int number);

  // A save question on show for the first time about `drawnCurrent` (the
  // preset drawn as current when the gesture that opened it was made),
  // opened by the gesture at entry `opener` (none: by a switch that
  // waited), whose switch waits for the answer; `kind` names it for the
  // counts. Returns its entry.
  std::size_t saveQuestionOpened(int drawnCurrent, std::optional<std::size_t> opener, std::string kind);
  // Continue saves (its opener's switch follows), Cancel switches without
  // saving, Closed stays (no save, no switch).
  void saveQuestionAnswered(std::size_t question, Answer answer);

  // The unit switched to another preset by itself, now.
  void unitStepped();
  // A knob was turned on the unit, now (named in a failure about the edits).
  void unitTurned();
  // The test's next event (they are counted from 0) and the time after it
  // have passed: the writes taken since are named after it in a failure.
  void eventEnded();
  // The user was told that something could not be done.
  void userWarned() { ++warnings_; }

  // How often the unit switched presets and had a knob turned by itself.
  std::size_t unitSwitches() const { return unitSteps_.size(); }
  std::size_t unitTurns() const { return unitTurns_.size(); }
  // The kind of gesture of entry `index`, and the preset drawn as current
  // when it was made.
  const std::string& kindOf(std::size_t index) const { return entries_.at(index).seen.kind; }
  int currentOf(std::size_t index) const { return entries_.at(index).seen.current; }

  // Failures, one line each; empty when the device did only what was chosen.
  std::vector<std::string> writesNotChosen() const;
  std::vector<std::string> editsNotStored() const;
  // The writes the device took, by kind and by the kind of gesture that
  // chose each ("switch by click"; "switch by nobody" when none did).
  std::map<std::string, int> writesByGesture() const;

 private:
  static constexpr std::size_t kOpen = std::numeric_limits<std::size_t>::max();
  static constexpr long kPending = std::numeric_limits<long>::max();

  struct Entry {
    Seen seen;
    // Writes the device had taken when the gesture was made, and when it
    // was withdrawn: it licenses those in between.
    std::size_t from = 0;
    std::size_t until = kOpen;
    // The ledger's own order of gestures, answers and the unit's switches.
    long tick = 0;
    // When a switch it leads to may go: the gesture, or its question's
    // answer (pending while that question is open), and the writes taken then.
    long settled = 0;
    std::size_t settledAt = 0;
    // The device's current preset and working copy as the gesture was made.
    int deviceCurrent = -1;
    std::int64_t workingCopy = 0;
    // The Save As sheet it is a slot of.
    std::optional<std::size_t> parent;

    // A save question: the gesture it was opened by, and how it was left:
    // the working copy then, whether it held edits, and the writes taken.
    bool question = false;
    std::optional<std::size_t> opener;
    std::optional<Answer> answer;
    std::int64_t copyAtAnswer = -1;
    std::size_t answeredAt = kOpen;
    // The copy it was opened on, when the device played the preset drawn as
    // current and held edits, still held as Continue was pressed.
    std::optional<std::int64_t> editedCopy;
    int warningsAtContinue = -1;
  };
  struct UnitStep {
    long tick;
    std::size_t writesBefore;
    // For a failure: the event, and the working copy it started.
    std::size_t event;
    std::int64_t workingCopy;
  };
  struct UnitTurn {
    std::size_t event;
    std::int64_t workingCopy;
  };
  struct Judgement {
    std::vector<std::string> failures;
    std::map<std::string, int> byGesture;
  };
  // What each entry has licensed so far, as the writes are judged in turn.
  struct Use {
    std::vector<std::pair<zr::virt::Change, int>> taken;
    std::optional<int> group;
    bool saved = false;
    bool switchesGone = false;
    bool dropAnswered = false;
  };

  std::size_t writesNow() const;
  Judgement judge() const;
  // The entry that chose `write`, taken (at) after `at` writes, whose
  // license it uses up; none when no entry chose it. `raced`: a save the
  // device took while word of the unit's own switch waited.
  std::optional<std::size_t> consume(const zr::virt::VirtualDeviceState::Write& write, std::size_t at, bool raced,
                                     std::vector<Use>& use) const;
  std::string describeNear(int number) const;
  // Where working copy `copy` started, for a failure.
  std::string startOf(std::int64_t copy, const std::vector<zr::virt::VirtualDeviceState::Write>& writes) const;

  zr::virt::VirtualDeviceServer& device_;
  std::vector<Entry> entries_;
  std::vector<UnitStep> unitSteps_;
  std::vector<UnitTurn> unitTurns_;
  long tick_ = 0;
  // The number of writes the device had taken at the end of each event.
  std::vector<std::size_t> writesAtEventEnd_;
  int warnings_ = 0;
};

}  // namespace zr::test
