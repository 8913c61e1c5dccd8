#pragma once
// What the test itself saw drawn at each of its gestures, held against what
// the device did to its stored presets (its log of writes). The test reads
// the list view as it makes a gesture (the row under the pointer, the rows
// ticked, the preset drawn as current and the row drawn next to it, the
// slot chosen in Save As's sheet), never what the window later asked: a
// window that took its presets at the wrong moment asks for a write on a
// preset nobody chose, and that write fails here.
//
// - Every write the device took was on a preset a gesture chose for that
//   kind of write: a delete, paste, import, rename or style on the presets
//   a row's menu or the toolbar acted on as drawn then, a style on the row
//   clicked; a save into the slot Save As offered or the user chose there,
//   or into the preset drawn as current when a save question could open.
//   Every switch the window asked for went to a preset a click or a key
//   on its row chose, the row drawn next to the current one at an arrow
//   key, or the slot Save As saved into.
// - Every save stored the working copy of the preset drawn as current when
//   its sheet or question opened: the one the device played then, or one it
//   started later on that preset (a switch still on its way then). A save
//   the device took while word of its own switch still waited behind a late
//   answer needs only its slot chosen: no window could know.
// - Every save question answered with "Continue" while the device still held
//   the edits it was opened on stored them, unless the user was told that a
//   command could not go.
//
// Threads: the test's (GUI) thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "virtual/VirtualDeviceAnswers.h"

namespace zr::virt {
class VirtualDeviceServer;
}

namespace zr::test {

class GestureLedger {
 public:
  // What a gesture chose, as the test saw it drawn.
  struct Seen {
    std::string gesture;
    // The presets it chose, and the writes it may lead to on them.
    std::vector<int> chosen;
    std::vector<zr::virt::Change> writes;
    // The preset a save it may lead to stores into (-1: none), and the
    // preset drawn as current, whose working copy that save stores.
    int saveInto = -1;
    int current = -1;
  };

  explicit GestureLedger(zr::virt::VirtualDeviceServer& device);

  // A gesture made now; the device's working copy is taken with it.
  // Returns the entry's index.
  std::size_t saw(Seen seen);
  // The gesture at entry `index` was taken back (its question cancelled
  // or closed): it chose nothing.
  void withdraw(std::size_t index);
  // A slot chosen in the Save As sheet opened at entry `opening`: a save
  // into `number` of that sheet's working copy.
  void slotChosen(std::size_t opening, int number);

  // A save question on show for the first time, with the preset drawn as
  // current (returns its index); "Continue" on it later.
  std::size_t saveQuestionOpened(int drawnCurrent);
  void saveQuestionContinued(std::size_t question);

  // The test's next event (they are counted from 0) and the time after it
  // have passed: the writes taken since are named after it in a failure.
  void eventEnded();

  // The user was told that something could not be done.
  void userWarned() { ++warnings_; }

  // Failures, one line each; empty when the device did only what was chosen.
  std::vector<std::string> writesNotChosen() const;
  std::vector<std::string> editsNotStored() const;

 private:
  struct Entry {
    Seen seen;
    // The device's current preset and working copy as the gesture was made.
    int deviceCurrent = -1;
    std::int64_t workingCopy = 0;
  };
  struct Question {
    // The working copy the question was opened on, when the device played
    // the preset drawn as current and held edits.
    std::optional<std::int64_t> editedCopy;
    int warningsAtContinue = -1;
  };

  zr::virt::VirtualDeviceServer& device_;
  std::vector<Entry> entries_;
  std::vector<Question> questions_;
  // The number of writes the device had taken at the end of each event.
  std::vector<std::size_t> writesAtEventEnd_;
  int warnings_ = 0;
};

}  // namespace zr::test
