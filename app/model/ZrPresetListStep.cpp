// The preset controller's side of keeping its list in step with the
// device's: rows moved, the list replaced by the device's, and what the
// list's gate (ZrPresetListSync) asks of the controller.

#include <QDebug>

#include <algorithm>

#include "common/usb_tools/ZrMapDataEle.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrModelSender.h"
#include "runtime/Instance.h"

// Maps a row's index across one move of `from` to `to`; for example, with from 2 and to 5, index 2
// becomes 5, indices 3 to 5 each drop by one (4 becomes 3), and 0 or 6 stay. Moving back, from 5
// to 2, raises indices 2 to 4 by one.
int ZrModelPresetControl::positionAfterMove(int position, int from, int to) {
  if (position == from) return to;
  if (from < position && position <= to) return position - 1;
  if (to <= position && position < from) return position + 1;
  return position;
}

// Out-of-range indices do nothing. The row is copied before the erase, and erase-then-insert
// leaves every row where positionAfterMove puts it.
void ZrModelPresetControl::moveRow(int from, int to) {
  if (!hasRow(from) || !hasRow(to)) return;
  // Taken before the change, so listeners can compare the old order with numbers().
  const std::vector<int> before = numbers();
  const ZrPresetListModel row = presetList[static_cast<std::size_t>(from)];
  presetList.erase(presetList.begin() + from);
  presetList.insert(presetList.begin() + to, row);
  tellListChanged(before);
}

std::optional<int> ZrModelPresetControl::numberAt(int index) const {
  if (!hasRow(index)) return std::nullopt;
  return presetList[static_cast<std::size_t>(index)].number;
}

std::vector<int> ZrModelPresetControl::numbers() const {
  std::vector<int> out;
  out.reserve(presetList.size());
  for (const ZrPresetListModel& row : presetList) out.push_back(row.number);
  return out;
}

// An index with no row gives number -1, the pick of no preset.
ZrPresetPick ZrModelPresetControl::pickAt(int row) const { return {numberAt(row).value_or(-1)}; }

// The pick's number is checked after the search because rows whose number is still -1 would
// otherwise match a pick of no preset.
std::optional<int> ZrModelPresetControl::rowOf(ZrPresetPick pick) const {
  const auto it = std::find_if(presetList.begin(), presetList.end(),
                               [&](const ZrPresetListModel& row) { return row.number == pick.number; });
  if (pick.number < 0 || it == presetList.end()) return std::nullopt;
  return static_cast<int>(it - presetList.begin());
}

std::vector<ZrPresetPick> ZrModelPresetControl::picksAt(const std::vector<int>& rows) const {
  std::vector<ZrPresetPick> out;
  for (const int row : rows) out.push_back(pickAt(row));
  return out;
}

// Gives one entry per pick, in the same order, with -1 for a preset no longer listed.
std::vector<int> ZrModelPresetControl::rowsOf(const std::vector<ZrPresetPick>& picks) const {
  std::vector<int> out;
  for (const ZrPresetPick& pick : picks) out.push_back(rowOf(pick).value_or(-1));
  return out;
}

zr::Subscription ZrModelPresetControl::onListChanged(std::function<void(const std::vector<int>&)> listener) {
  return listChangedListeners_.add(std::move(listener));
}

void ZrModelPresetControl::tellListChanged(const std::vector<int>& numbersBefore) {
  listChangedListeners_.forEach([&numbersBefore](const auto& listener) { listener(numbersBefore); });
}

// In step only while the gate has nothing awaited, held, lost, being read again or being asked.
bool ZrModelPresetControl::listInStep() const { return sync_->sure(); }

bool ZrModelPresetControl::sendListRequest() {
  return zrSendRequest(instance_, kPresetValueAddress, ZrFieldMap{{QStringLiteral("type"), zrInt32Field(kPresetList)}});
}

// For example, if the current index 3 holds preset 17 and the new list has 17 at index 8, the
// index becomes 8. An index with no row, or whose preset is missing from the new list, is left as
// it was.
void ZrModelPresetControl::replaceList(std::vector<ZrPresetListModel> list) {
  // The indices name presets: each stays on its preset in the new list.
  const auto carried = [&](int index) {
    const std::optional<int> number = numberAt(index);
    if (!number) return index;
    const auto it = std::find_if(list.begin(), list.end(), [&](const ZrPresetListModel& row) { return row.number == *number; });
    return it == list.end() ? index : static_cast<int>(it - list.begin());
  };
  // Runs before the list is swapped, since numberAt must read the old list.
  currentPresetIndex = carried(currentPresetIndex);
  if (copyPresetIndex >= 0) copyPresetIndex = carried(copyPresetIndex);
  const std::vector<int> before = numbers();
  presetList = std::move(list);
  tellListChanged(before);
}

// The command both names and saves the preset played. Its send looks the row up again and takes
// that row's name when it goes out. The name passed on now comes from the row holding that preset,
// or is empty when no row does.
ZrPlaceCommand ZrModelPresetControl::saveEditedCommand(ZrPresetPick played) {
  ZrPlaceCommand command{
      ZrPlaceCommand::Kind::SaveEdited,
      played.number,
      played.number,
      -1,
      "save of the edited preset",
      [this](int row) { return hasRow(row) && sendSave(row, presetList[static_cast<std::size_t>(row)].name); },
      {}};
  const std::optional<int> row = rowOf(played);
  answerSave(command, row ? presetList[static_cast<std::size_t>(*row)].name : QString());
  return command;
}
