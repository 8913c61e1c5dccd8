#pragma once
// The import alerts' rules, apart from their widgets: which chosen files may
// be imported, and the choice of one target slot per file.
//
// ImportSelection holds one flag per slot and n, the number of chosen files.
// A slot may not be ticked while n or more are ticked already (refused, so
// the alert shows its toast); "All Select" on keeps the ticked slots and
// ticks the lowest clear ones until n are ticked, off clears every slot.
// Import is allowed only while at least n slots are ticked. In the IR and
// clone alerts "All Select" follows every tick (on exactly when n are
// ticked); the preset alert leaves it to the user.
//
// Threads: plain values; the owning alert's thread.

#include <QString>
#include <QStringList>

#include <vector>

// Whether every name ends in `extension` (the text after its last ".", or
// the whole name without one), compared without letter case.
bool checkFileLegality(const QStringList& names, const QString& extension);
// Whether `name` is at least one character of the slot-name set (letters
// A-Z a-z, digits, blank and ~!@#%.&^*,?_+-'"();:<=>[]\`{}|).
bool isValidString(const QString& name);

class ImportSelection {
 public:
  // `slotCount` flags, those in `preselected` ticked (indexes outside the
  // slots are skipped).
  ImportSelection(int slotCount, int fileCount, const std::vector<int>& preselected, bool allSelectFollowsCount);

  int slotCount() const { return static_cast<int>(states_.size()); }
  int fileCount() const { return fileCount_; }
  bool isSelected(int slot) const;
  bool allSelect() const { return allSelect_; }
  // The number of ticked slots.
  int getSelectLenght() const { return count_; }
  // The ticked slots, ascending.
  std::vector<int> getSelectLocation() const;
  bool canImport() const { return count_ >= fileCount_; }

  // False, nothing changed, when ticking a slot while n or more are ticked
  // (or `slot` is not one).
  bool setSelected(int slot, bool selected);
  void setAllSelect(bool allSelect);

 private:
  void recount();

  std::vector<bool> states_;
  int fileCount_;
  bool followsCount_;
  bool allSelect_ = false;
  int count_ = 0;
};
