/*
 * Helpers check file names against an extension and a set of allowed characters; ImportSelection
 * tracks which slots are ticked, allowing at most fileCount_ ticks, and recounts count_ from
 * states_ after each change.
 */
#include "widgets/common/zr_AlertWidget/ImportSelection.h"

#include <algorithm>

#include "widgets/common/input/TextInputRule.h"

bool checkFileLegality(const QStringList& names, const QString& extension) {
  return std::all_of(names.begin(), names.end(), [&extension](const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot is compared whole, so "wav" matches extension "wav"; "a.b.WAV" compares
    // "WAV", ignoring case. An empty list passes.
    const QString suffix = dot < 0 ? name : name.mid(dot + 1);
    return suffix.compare(extension, Qt::CaseInsensitive) == 0;
  });
}

bool isValidString(const QString& name) {
  if (name.isEmpty()) return false;
  // Checked by code point, so a character outside the basic plane counts once.
  const QList<uint> codePoints = name.toUcs4();
  return std::all_of(codePoints.begin(), codePoints.end(),
                     [](uint c) { return isFileNameCharacter(static_cast<char32_t>(c)); });
}

ImportSelection::ImportSelection(int slotCount, int fileCount, const std::vector<int>& preselected,
                                 bool allSelectFollowsCount)
    : states_(static_cast<std::size_t>(std::max(slotCount, 0)), false),
      fileCount_(fileCount),
      followsCount_(allSelectFollowsCount) {
  for (int slot : preselected) {
    // Out-of-range slots are dropped; a duplicate ticks once.
    if (slot >= 0 && slot < this->slotCount()) states_[static_cast<std::size_t>(slot)] = true;
  }
  recount();
}

bool ImportSelection::isSelected(int slot) const {
  return slot >= 0 && slot < slotCount() && states_[static_cast<std::size_t>(slot)];
}

std::vector<int> ImportSelection::getSelectLocation() const {
  std::vector<int> chosen;
  for (int slot = 0; slot < slotCount(); ++slot) {
    if (states_[static_cast<std::size_t>(slot)]) chosen.push_back(slot);
  }
  return chosen;
}

bool ImportSelection::setSelected(int slot, bool selected) {
  if (slot < 0 || slot >= slotCount()) return false;
  // Once count_ reaches fileCount_, any request to tick is refused, even for a slot already
  // ticked; unticking is always allowed.
  if (selected && count_ >= fileCount_) return false;
  states_[static_cast<std::size_t>(slot)] = selected;
  recount();
  // All-select is on exactly when ticks equal files, e.g. 3 ticks for 3 files.
  if (followsCount_) allSelect_ = count_ == fileCount_;
  return true;
}

void ImportSelection::setAllSelect(bool allSelect) {
  allSelect_ = allSelect;
  if (!allSelect) {
    std::fill(states_.begin(), states_.end(), false);
  } else {
    // Ticks unticked slots from the lowest up until the cap: with 5 slots, 2 files and slot 3
    // ticked, slot 0 is ticked and the loop stops.
    for (std::size_t slot = 0; slot < states_.size() && count_ < fileCount_; ++slot) {
      if (states_[slot]) continue;
      states_[slot] = true;
      ++count_;
    }
  }
  recount();
}

void ImportSelection::recount() {
  count_ = static_cast<int>(std::count(states_.begin(), states_.end(), true));
}
