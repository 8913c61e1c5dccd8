/*
 * Subscribes to the list sync's Asked notices and records each command with the preset it named,
 * the presets drawn and played as current, and the warning count at that moment. writesNotAsked
 * matches each write in the device's log to one unused record. editsNotStored checks that every
 * edited working copy recorded with a save reached some save in the log. Only notices fired after
 * construction are recorded, so the ledger must exist before the commands it judges.
 */
#include "AskedLedger.h"

#include <algorithm>
#include <string_view>

#include "model/ZrModelPresetControl.h"
#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

namespace {

using Change = zr::virt::Change;
using Kind = ZrPlaceCommand::Kind;

// Maps a device change to the word a command carries in Asked::what; Copy is asked for as "paste".
// Any other change maps to "write", which asksFor never matches, so such writes are always
// reported.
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
    default:
      return "write";
  }
}

// The command that asks for a write of this kind.
bool asksFor(const std::string& what, Kind kind, Change change) {
  // A save is matched by the command's kind, Save or SaveEdited, not by its text; every other
  // change needs the text to equal its name.
  if (change == Change::Save) return kind == Kind::Save || kind == Kind::SaveEdited;
  const std::string_view name = changeName(change);
  return name != "write" && what == name;
}

}  // namespace

AskedLedger::AskedLedger(ZrModelPresetControl& control, zr::virt::VirtualDeviceServer& device,
                         std::function<int()> drawnCurrent)
    : device_(device),
      drawnCurrent_(std::move(drawnCurrent)),
      subscription_(control.listSync().onAsked([this](const ZrPresetListSync::Asked& a) { asked(a); })) {}

void AskedLedger::asked(const ZrPresetListSync::Asked& asked) {
  // The snapshot is taken as the command is asked, so deviceCurrent is the preset the device
  // played at that moment.
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  // warnings_ is copied as warningsBefore, so any later userWarned excuses this entry's unstored
  // edits.
  Entry entry{asked.kind,
              asked.what,
              asked.row,
              asked.number,
              asked.played,
              drawnCurrent_ ? drawnCurrent_() : -1,
              state.presetNumber(state.currentIndex()),
              std::nullopt,
              warnings_};
  // Only when the device plays the preset named: otherwise a switch the
  // window sent is still on its way, and the edits' fate is the device's.
  if (asked.kind == Kind::SaveEdited && state.edited() && entry.deviceCurrent == asked.number)
    entry.editedCopy = state.workingCopy();
  // Entries stay in asking order, so in writesNotAsked the earliest unused matching command claims
  // a write.
  entries_.push_back(std::move(entry));
}

std::vector<std::string> AskedLedger::writesNotAsked() const {
  // Marks commands that already account for a write. One command licenses exactly one write, so
  // two saves of preset 5 need two commands naming 5.
  std::vector<bool> used(entries_.size(), false);
  std::vector<std::string> out;
  const zr::virt::VirtualDeviceState state = device_.snapshot();
  for (const zr::virt::VirtualDeviceState::Write& write : state.writesTaken()) {
    bool found = false;
    for (std::size_t i = 0; i < entries_.size() && !found; ++i) {
      const Entry& e = entries_[i];
      // A save also needs played to equal the write's playing preset, and to equal the drawn or
      // the device current. Example: a save asked while 3 was drawn, with played 3, matches a save
      // of 3 taken while 3 played.
      if (used[i] || e.number != write.number || !asksFor(e.what, e.kind, write.kind)) continue;
      // A save stores the working copy of the preset the user had as current.
      if (write.kind == Change::Save &&
          (!e.played || *e.played != write.playingNumber ||
           (*e.played != e.drawnCurrent && *e.played != e.deviceCurrent)))
        continue;
      used[i] = true;
      found = true;
    }
    // A write no command claimed becomes one failure line describing the write's slot and the
    // preset playing.
    if (!found) {
      out.push_back(std::string("the device's ") + changeName(write.kind) + " of preset " +
                    std::to_string(write.number) + " in slot " + std::to_string(write.position) + " (playing preset " +
                    std::to_string(write.playingNumber) + " in slot " + std::to_string(write.playing) +
                    ") was asked for by nobody");
    }
  }
  return out;
}

std::vector<std::string> AskedLedger::editsNotStored() const {
  const std::vector<zr::virt::VirtualDeviceState::Write> writes = device_.snapshot().writesTaken();
  std::vector<std::string> out;
  for (const Entry& e : entries_) {
    // Only saves recorded while the device held edits of the named preset are checked.
    if (!e.editedCopy) continue;
    // Any save in the log holding that working copy counts, whatever slot it went into.
    const bool stored = std::any_of(writes.begin(), writes.end(), [&](const auto& write) {
      return write.kind == Change::Save && write.workingCopy == *e.editedCopy;
    });
    // Told that it could not go: the user knows.
    if (stored || warnings_ > e.warningsBefore) continue;
    out.push_back("the edits of preset " + std::to_string(e.number) + " (working copy " +
                  std::to_string(*e.editedCopy) + "), saved with Continue, were never stored");
  }
  return out;
}

}  // namespace zr::test
