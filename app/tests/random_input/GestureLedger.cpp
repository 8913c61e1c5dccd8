/*
 * Records each gesture the test made as an entry holding the writes it may license, plus the
 * device's write count, current preset and working copy at that moment. Later answers, withdrawals
 * and slot choices modify those entries. judge replays the device's write log in order; consume
 * hands each write to the entry that licensed it and uses up that license in a per-entry Use
 * record. Writes no entry claims, and edit drops not excused, become failure lines. Ticks order
 * gestures, answers and unit steps. writesAtEventEnd_ maps write indexes to events for messages.
 * Every read of the device is a snapshot, so each recording call must come as the thing happens.
 */
#include "GestureLedger.h"

#include <algorithm>

#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

namespace {

using Change = zr::virt::Change;
using Write = zr::virt::VirtualDeviceState::Write;

// Same names as the commands use, plus Select as "switch", since this ledger also judges switches.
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

// One gesture leads to one kind of write: a rename sheet's name and style
// go together.
int groupOf(Change change) { return change == Change::Rename ? static_cast<int>(Change::Style) : static_cast<int>(change); }

template <typename T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// upper_bound finds the first event that ended with more writes than `write`. Example: ends
// {0,2,5}, write 3 gives "during event 2", write 0 gives event 1, and write 5 gives "after the
// last event".
std::string where(const std::vector<std::size_t>& writesAtEventEnd, std::size_t write) {
  const auto ended = std::upper_bound(writesAtEventEnd.begin(), writesAtEventEnd.end(), write);
  return ended == writesAtEventEnd.end() ? "after the last event"
                                         : "during event " + std::to_string(ended - writesAtEventEnd.begin());
}

}  // namespace

GestureLedger::GestureLedger(zr::virt::VirtualDeviceServer& device) : device_(device) {}

std::size_t GestureLedger::writesNow() const { return device_.snapshot().writesTaken().size(); }

// `from` is the write count now, so only later writes are licensed. A plain gesture counts as
// settled at its own tick and write count.
std::size_t GestureLedger::saw(Seen seen) {
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  Entry e;
  e.seen = std::move(seen);
  e.from = state.writesTaken().size();
  e.tick = ++tick_;
  e.settled = e.tick;
  e.settledAt = e.from;
  e.deviceCurrent = state.presetNumber(state.currentIndex());
  e.workingCopy = state.workingCopy();
  entries_.push_back(std::move(e));
  // Entries are only appended, so the returned index stays valid.
  return entries_.size() - 1;
}

// Closes the entry and every slot entry whose parent it is at the current write count; an until
// already set is kept. The " (withdrawn)" mark is added on each call.
void GestureLedger::withdraw(std::size_t index) {
  if (index >= entries_.size()) return;
  const std::size_t now = writesNow();
  for (Entry& e : entries_) {
    if (&e != &entries_[index] && e.parent != index) continue;
    if (e.until == kOpen) e.until = now;
    e.seen.gesture += " (withdrawn)";
  }
}

void GestureLedger::narrow(std::size_t index, const std::vector<Change>& writes) {
  if (index >= entries_.size()) return;
  std::vector<Change>& kept = entries_[index].seen.writes;
  // Keeps only the writes present in both lists.
  std::erase_if(kept, [&writes](Change c) { return !contains(writes, c); });
}

void GestureLedger::answered(std::size_t index, Answer answer) {
  if (index >= entries_.size()) return;
  if (answer != Answer::Continue) {
    withdraw(index);
    return;
  }
  // Continue gives the entry and its slots a fresh tick, ranking their switches after everything
  // settled earlier. settledAt = now means a switch taken before the answer is not theirs.
  const long tick = ++tick_;
  const std::size_t now = writesNow();
  for (Entry& e : entries_) {
    if (&e != &entries_[index] && e.parent != index) continue;
    e.settled = tick;
    e.settledAt = now;
  }
}

void GestureLedger::slotChosen(std::size_t opening, int number) {
  if (opening >= entries_.size()) return;
  // The copy keeps the sheet's from, deviceCurrent and workingCopy, so the slot's save is judged
  // against the working copy held when the sheet opened. parent links it for withdraw and
  // answered.
  Entry chosen = entries_[opening];
  chosen.seen.gesture = "slot chosen in Save As";
  chosen.seen.saveInto = number;
  chosen.seen.chosen = {number};
  chosen.tick = ++tick_;
  chosen.parent = opening;
  entries_.push_back(std::move(chosen));
}

std::size_t GestureLedger::saveQuestionOpened(int drawnCurrent, std::optional<std::size_t> opener, std::string kind) {
  const std::size_t index =
      saw({kind + " on preset " + std::to_string(drawnCurrent), kind, {drawnCurrent}, {}, drawnCurrent, drawnCurrent});
  Entry& q = entries_[index];
  q.question = true;
  q.opener = opener;
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  // An edited copy is kept only when the device played the drawn preset; a drawnCurrent of -1
  // never qualifies.
  if (state.edited() && drawnCurrent >= 0 && state.presetNumber(state.currentIndex()) == drawnCurrent)
    q.editedCopy = state.workingCopy();
  // Its opener's switch waits for the answer.
  if (opener && *opener < entries_.size()) entries_[*opener].settled = kPending;
  return index;
}

void GestureLedger::saveQuestionAnswered(std::size_t question, Answer answer) {
  // Unknown indexes, non-questions and questions already answered are ignored, so only the first
  // answer counts.
  if (question >= entries_.size() || !entries_[question].question || entries_[question].answer) return;
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  Entry& q = entries_[question];
  q.answer = answer;
  q.copyAtAnswer = state.workingCopy();
  q.answeredAt = state.writesTaken().size();
  if (answer == Answer::Continue) {
    // The unit stepped away under the question: those edits are gone, and
    // nothing could store them.
    if (!q.editedCopy || !state.edited() || state.workingCopy() != *q.editedCopy) q.editedCopy.reset();
    // Stays -1 for Cancel or Closed, which editsNotStored skips.
    q.warningsAtContinue = warnings_;
  } else {
    q.editedCopy.reset();
    withdraw(question);
  }
  // A question opened by a switch that waited has no opener to settle or withdraw.
  if (!q.opener) return;
  // Closed withdraws the opener. Continue and Cancel both settle its switch, Cancel just without a
  // save.
  if (answer == Answer::Closed) {
    withdraw(*q.opener);
  } else {
    answered(*q.opener, Answer::Continue);
  }
}

void GestureLedger::unitStepped() {
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  // The event stored is the count of events ended so far, which is the index of the event still
  // running.
  unitSteps_.push_back({++tick_, state.writesTaken().size(), writesAtEventEnd_.size(), state.workingCopy()});
}

void GestureLedger::unitTurned() {
  unitTurns_.push_back({writesAtEventEnd_.size(), device_.snapshot().workingCopy()});
}

void GestureLedger::eventEnded() { writesAtEventEnd_.push_back(writesNow()); }

std::optional<std::size_t> GestureLedger::consume(const Write& write, std::size_t at, bool raced,
                                                  std::vector<Use>& use) const {
  // A license covers write indexes in the half-open range [from, until).
  const auto licensedAt = [at](const Entry& e) { return e.from <= at && at < e.until; };
  std::optional<std::size_t> by;
  if (write.kind == Change::Save) {
    // The unit had stepped to another preset, but its word waited behind a
    // late answer on the one cable: the save names only a slot, chosen
    // before that step.
    long stepTick = 0;
    // stepTick is the tick of the last unit step taken at or before write `at`, or 0 when none.
    for (const UnitStep& step : unitSteps_)
      if (step.writesBefore <= at) stepTick = step.tick;
    for (std::size_t i = 0; i < entries_.size() && !by; ++i) {
      const Entry& e = entries_[i];
      // Each entry saves at most once, and the first matching entry in entry order wins.
      if (use[i].saved || !licensedAt(e) || e.seen.saveInto != write.number) continue;
      // Example: a gesture made while the device played 4 with copy 10 and drawn current 4 needs a
      // save holding copy 10. Had the device played 2, so that a switch was still on its way, any
      // copy above 10 passes.
      const bool copy = raced ? e.tick < stepTick
                              : e.seen.current == write.playingNumber &&
                                    // The working copy the device held as the gesture was
                                    // made, or, when it played another preset then, one it
                                    // started later.
                                    (e.deviceCurrent == e.seen.current ? write.workingCopy == e.workingCopy
                                                                       : write.workingCopy > e.workingCopy);
      if (copy) by = i;
    }
    if (by) use[*by].saved = true;
    return by;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const Use& u = use[i];
    // Skips entries not licensed at this index, not listing this kind, not choosing this preset,
    // already used for this kind and preset, or locked to another group.
    if (!licensedAt(e) || !contains(e.seen.writes, write.kind) || !contains(e.seen.chosen, int{write.number}) ||
        contains(u.taken, std::pair{write.kind, int{write.number}}) || (u.group && *u.group != groupOf(write.kind)))
      continue;
    // A switch goes once its gesture is settled, and not after one settled
    // later: the one settled last took it.
    if (write.kind == Change::Select && (u.switchesGone || e.settled == kPending || at < e.settledAt)) continue;
    // Among switch candidates, the one settled latest wins; on equal ticks, the later entry wins.
    // Other kinds go to the first candidate.
    if (!by || (write.kind == Change::Select && e.settled >= entries_[*by].settled)) by = i;
  }
  if (!by) return by;
  use[*by].taken.emplace_back(write.kind, write.number);
  use[*by].group = groupOf(write.kind);
  if (write.kind == Change::Select) {
    // Once a switch is taken, every other entry settled earlier loses its switch; pending entries,
    // ticked at the maximum, never do.
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (i != *by && entries_[i].settled < entries_[*by].settled) use[i].switchesGone = true;
  }
  return by;
}

GestureLedger::Judgement GestureLedger::judge() const {
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  const std::vector<Write>& writes = state.writesTaken();
  const std::vector<std::size_t> ownSwitch = device_.writesBeforeOwnSwitchHeard();
  const std::vector<std::size_t> editUnheard = device_.writesBeforeEditedHeard();
  const auto unheard = device_.unheardWrites();
  std::size_t nextUnheard = 0;
  // Use starts fresh on each call, so judging is repeatable. writesNotChosen and writesByGesture
  // each run a full pass.
  std::vector<Use> use(entries_.size());
  Judgement out;
  // Each write as described in a failure, with the gesture that chose it.
  std::vector<std::string> told;
  // The switches taken so far, each with the entry that chose it.
  std::vector<std::pair<std::size_t, std::size_t>> switches;
  // Appends the descriptions of up to two writes just before w.
  const auto before = [&told](std::size_t w) {
    std::string out;
    for (std::size_t b = w > 2 ? w - 2 : 0; b < w; ++b) out += "; before it, " + told[b];
    return out;
  };
  for (std::size_t w = 0; w < writes.size(); ++w) {
    // A command lost on its way in has gone too: its gesture chose it.
    for (; nextUnheard < unheard.size() && unheard[nextUnheard].writesBefore <= w; ++nextUnheard)
      consume(unheard[nextUnheard].write, unheard[nextUnheard].writesBefore, false, use);
    const Write& write = writes[w];
    const std::optional<std::size_t> by =
        consume(write, w, std::binary_search(ownSwitch.begin(), ownSwitch.end(), w), use);
    // Counted under keys such as "switch by click" or "save by nobody".
    out.byGesture[std::string(changeName(write.kind)) + " by " + (by ? entries_[*by].seen.kind : "nobody")]++;
    const std::string what = where(writesAtEventEnd_, w) + ", the device's " + changeName(write.kind) +
                             " of preset " + std::to_string(write.number) + " in slot " +
                             std::to_string(write.position) + " (playing preset " +
                             std::to_string(write.playingNumber) + " in slot " + std::to_string(write.playing) +
                             ", working copy " + std::to_string(write.workingCopy) + ")";
    told.push_back(what + (by ? ", chosen by " + entries_[*by].seen.gesture : std::string(", chosen by none")));
    if (!by)
      out.failures.push_back(what + " was chosen by no gesture the test made" + describeNear(write.number) +
                             startOf(write.workingCopy, writes) + before(w));
    if (by && write.kind == Change::Select) {
      // Only where the device ends up counts: a switch still waiting when a
      // later gesture settled its own is replaced by it, never sent first.
      for (const auto& [earlier, earlierBy] : switches) {
        // Example: A settled at tick 3, B at tick 5 with settledAt 4; A's switch at write 6 and
        // B's at write 8 make 4 <= 6, so write 6 fails.
        if (entries_[earlierBy].settled < entries_[*by].settled && entries_[*by].settledAt <= earlier)
          out.failures.push_back(told[earlier] + ", went after " + entries_[*by].seen.gesture +
                                 " had settled a later switch, taken after it");
      }
      switches.emplace_back(w, *by);
    }

    // A host switch that dropped edits: only after a question about that
    // very copy answered with Cancel.
    if (write.kind != Change::Select || !write.edited || std::binary_search(editUnheard.begin(), editUnheard.end(), w))
      continue;
    std::optional<std::size_t> asked;
    for (std::size_t i = 0; i < entries_.size() && !asked; ++i) {
      const Entry& q = entries_[i];
      // The question must be answered with Cancel at or before this write, not yet used, and hold
      // the write's working copy both as it opened and as it was answered.
      if (q.question && q.answer == Answer::Cancel && !use[i].dropAnswered && q.answeredAt <= w &&
          q.workingCopy == write.workingCopy && q.copyAtAnswer == write.workingCopy)
        asked = i;
    }
    if (asked) {
      use[*asked].dropAnswered = true;
      continue;
    }
    // Gathers knob turns and questions on the same working copy to explain the failure.
    std::string questions;
    for (const UnitTurn& turn : unitTurns_)
      if (turn.workingCopy == write.workingCopy) questions += "; the unit's knob turned during event " + std::to_string(turn.event);
    for (const Entry& q : entries_) {
      if (!q.question || q.workingCopy != write.workingCopy) continue;
      questions += "; seen: " + q.seen.gesture + " (working copy " + std::to_string(q.workingCopy) + ", " +
                   (q.answer == Answer::Cancel    ? "cancelled with copy " + std::to_string(q.copyAtAnswer)
                    : q.answer == Answer::Continue ? std::string("continued")
                    : q.answer                     ? std::string("closed")
                                                   : std::string("never answered")) +
                   ")";
    }
    out.failures.push_back(told.back() + ", dropped the working copy's edits, and no save question about that "
                                         "copy was answered with Cancel" +
                           questions + before(w));
  }
  return out;
}

// Looks first for a unit step that started the copy, then for a write other than save, rename or
// style taken while the device held the copy before it.
std::string GestureLedger::startOf(std::int64_t copy, const std::vector<Write>& writes) const {
  for (const UnitStep& step : unitSteps_)
    if (step.workingCopy == copy) return "; working copy " + std::to_string(copy) + " started by the unit's switch during event " + std::to_string(step.event);
  for (std::size_t w = 0; w < writes.size(); ++w)
    if (writes[w].workingCopy + 1 == copy && writes[w].kind != Change::Save && writes[w].kind != Change::Rename &&
        writes[w].kind != Change::Style)
      return "; working copy " + std::to_string(copy) + " started after the device's " + changeName(writes[w].kind) +
             " of preset " + std::to_string(writes[w].number) + " " + where(writesAtEventEnd_, w);
  return {};
}

std::string GestureLedger::describeNear(int number) const {
  // The gestures that came nearest: on that preset, of another kind, at
  // another time or with another working copy; the last few.
  std::vector<std::string> near;
  for (const Entry& e : entries_) {
    if (e.seen.saveInto != number && !contains(e.seen.chosen, number)) continue;
    std::string writes;
    for (const Change c : e.seen.writes) writes += std::string(writes.empty() ? "" : "/") + changeName(c);
    near.push_back("; seen: " + e.seen.gesture + " (" + (writes.empty() ? "no write" : writes) + ", save into " +
                   std::to_string(e.seen.saveInto) + " of preset " + std::to_string(e.seen.current) +
                   ", the device playing " + std::to_string(e.deviceCurrent) + " with working copy " +
                   std::to_string(e.workingCopy) + "; writes " + std::to_string(e.from) + " to " +
                   (e.until == kOpen ? std::string("the end") : std::to_string(e.until)) + ")");
  }
  // Only the last six nearby entries are shown; shown never exceeds near.size(), so the start
  // index cannot underflow.
  const std::size_t shown = std::min<std::size_t>(near.size(), 6);
  std::string out;
  for (std::size_t i = near.size() - shown; i < near.size(); ++i) out += near[i];
  return out;
}

std::vector<std::string> GestureLedger::writesNotChosen() const { return judge().failures; }

std::map<std::string, int> GestureLedger::writesByGesture() const { return judge().byGesture; }

std::vector<std::string> GestureLedger::editsNotStored() const {
  const std::vector<Write> writes = device_.snapshot().writesTaken();
  std::vector<std::string> out;
  for (const Entry& q : entries_) {
    // Only questions answered with Continue, which set warningsAtContinue, and still holding an
    // edited copy are checked.
    if (!q.question || q.warningsAtContinue < 0 || !q.editedCopy) continue;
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
