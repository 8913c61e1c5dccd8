#include "GestureLedger.h"

#include <algorithm>

#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

namespace {

using Change = zr::virt::Change;
using Write = zr::virt::VirtualDeviceState::Write;

const char* changeName(Change change) {
  switch (change) {
    case Change::Save:
      return "save";
    case Change::Delete:
      return "delete";
    case Change::Copy:
      return "paste";
    case Change::Import:
      return "import";
    case Change::Rename:
      return "rename";
    case Change::Style:
      return "style";
    case Change::Select:
      return "switch";
    default:
      return "write";
  }
}

bool contains(const std::vector<int>& numbers, int number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

}  // namespace

GestureLedger::GestureLedger(zr::virt::VirtualDeviceServer& device) : device_(device) {}

std::size_t GestureLedger::saw(Seen seen) {
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  entries_.push_back({std::move(seen), state.presetNumber(state.currentIndex()), state.workingCopy()});
  return entries_.size() - 1;
}

void GestureLedger::withdraw(std::size_t index) {
  if (index >= entries_.size()) return;
  Seen& seen = entries_[index].seen;
  seen.gesture += " (taken back)";
  seen.chosen.clear();
  seen.writes.clear();
  seen.saveInto = -1;
}

void GestureLedger::slotChosen(std::size_t opening, int number) {
  if (opening >= entries_.size()) return;
  Entry chosen = entries_[opening];
  chosen.seen.gesture = "slot chosen in Save As";
  chosen.seen.saveInto = number;
  chosen.seen.chosen = {number};
  entries_.push_back(std::move(chosen));
}

std::size_t GestureLedger::saveQuestionOpened(int drawnCurrent) {
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  Question q{std::nullopt};
  if (state.edited() && drawnCurrent >= 0 && state.presetNumber(state.currentIndex()) == drawnCurrent)
    q.editedCopy = state.workingCopy();
  questions_.push_back(q);
  return questions_.size() - 1;
}

void GestureLedger::saveQuestionContinued(std::size_t question) {
  if (question >= questions_.size() || questions_[question].warningsAtContinue >= 0) return;
  Question& q = questions_[question];
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  // The unit stepped away under the question: those edits are gone, and
  // nothing could store them.
  if (!q.editedCopy || !state.edited() || state.workingCopy() != *q.editedCopy) q.editedCopy.reset();
  q.warningsAtContinue = warnings_;
}

void GestureLedger::eventEnded() { writesAtEventEnd_.push_back(device_.snapshot().writesTaken().size()); }

std::vector<std::string> GestureLedger::writesNotChosen() const {
  std::vector<std::string> out;
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  const std::vector<Write>& writes = state.writesTaken();
  const std::vector<std::size_t> unheardSwitch = device_.writesBeforeOwnSwitchHeard();
  for (std::size_t w = 0; w < writes.size(); ++w) {
    const Write& write = writes[w];
    // The unit had stepped to another preset, but its word waited behind a
    // late answer on the one cable: the save names only a slot, and no
    // window could know whose working copy the device would store.
    const bool raced = std::binary_search(unheardSwitch.begin(), unheardSwitch.end(), w);
    const bool chosen = std::any_of(entries_.begin(), entries_.end(), [&write, raced](const Entry& e) {
      if (write.kind != Change::Save)
        return contains(e.seen.chosen, write.number) &&
               std::find(e.seen.writes.begin(), e.seen.writes.end(), write.kind) != e.seen.writes.end();
      if (e.seen.saveInto != write.number) return false;
      if (raced) return true;
      if (e.seen.current != write.playingNumber) return false;
      // The working copy the device held as the gesture was made, or, when
      // it played another preset then, one it started later.
      return e.deviceCurrent == e.seen.current ? write.workingCopy == e.workingCopy
                                               : write.workingCopy > e.workingCopy;
    });
    if (chosen) continue;
    // The gestures that came nearest: on that preset, of another kind or
    // with another working copy.
    std::string near;
    for (const Entry& e : entries_) {
      if (e.seen.saveInto != write.number && !contains(e.seen.chosen, write.number)) continue;
      near += "; seen: " + e.seen.gesture + " (save into " + std::to_string(e.seen.saveInto) + " of preset " +
              std::to_string(e.seen.current) + ", the device playing " + std::to_string(e.deviceCurrent) +
              " with working copy " + std::to_string(e.workingCopy) + ")";
    }
    // The event during which the device took it.
    const auto ended = std::upper_bound(writesAtEventEnd_.begin(), writesAtEventEnd_.end(), w);
    const std::string during = ended == writesAtEventEnd_.end()
                                   ? "after the last event"
                                   : "during event " + std::to_string(ended - writesAtEventEnd_.begin());
    out.push_back(during + ", the device's " + changeName(write.kind) + " of preset " +
                  std::to_string(write.number) + " in slot " + std::to_string(write.position) + " (playing preset " +
                  std::to_string(write.playingNumber) + " in slot " + std::to_string(write.playing) +
                  ", working copy " + std::to_string(write.workingCopy) + ") was chosen by no gesture the test made" + near);
  }
  return out;
}

std::vector<std::string> GestureLedger::editsNotStored() const {
  const std::vector<Write> writes = device_.snapshot().writesTaken();
  std::vector<std::string> out;
  for (const Question& q : questions_) {
    if (q.warningsAtContinue < 0 || !q.editedCopy) continue;
    const bool stored = std::any_of(writes.begin(), writes.end(), [&q](const Write& write) {
      return write.kind == Change::Save && write.workingCopy == *q.editedCopy;
    });
    // Told that it could not go: the user knows.
    if (stored || warnings_ > q.warningsAtContinue) continue;
    out.push_back("the edits of working copy " + std::to_string(*q.editedCopy) +
                  ", saved with Continue, were never stored");
  }
  return out;
}

}  // namespace zr::test
