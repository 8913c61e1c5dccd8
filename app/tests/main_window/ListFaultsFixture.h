#pragma once
// The librarian connected to its virtual device, with what the tests of a
// list that loses answers ask of both sides: the list's numbers on either
// side, the device's stored presets by number, the warnings the window
// gave, and the rows as the list view draws them.

#include <cstdint>
#include <map>
#include <vector>

#include "LibrarianFixture.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"
#include "virtual/VirtualDeviceState.h"
#include "virtual/VirtualPreset.h"

class ZrPresetItem;

namespace zr::test {

class ListFaults : public ConnectedLibrarian {
 protected:
  static constexpr const char* kTimeoutText = "Data transfer timeout. Please try again.";
  // A save not made: the device left the working copy the user saved.
  static constexpr const char* kNotSavedText = "The edits were not saved: the device now plays another preset.";

  // The requests whose answers the tests lose.
  static const zr::virt::MessageMatch kListAnswer;
  static const zr::virt::MessageMatch kMove;

  std::vector<int32_t> windowNumbers();
  std::vector<int32_t> deviceNumbers();
  // The device's stored presets by their numbers.
  std::map<int32_t, zr::virt::Bytes> storedByNumber();
  std::size_t listReads();
  // The number of the preset the device plays.
  int32_t devicePlays();

  // How many warnings the window gave from now on; each must be the
  // time-out text or the one of a save not made (their texts in order in
  // `warningTexts`).
  const int& countWarnings();
  std::vector<QString> warningTexts;

  // Lets time pass until no command waits and the list is in step (at most
  // `ms`); false when it never was.
  bool untilInStep(int ms = 60'000);

  // The row the list view draws at filtered position `i` (null when it is
  // not built) and the preset it draws there.
  ZrPresetItem* drawnRow(int i);
  int32_t drawnNumber(int i);
  // The number of the preset the window marks as played.
  int32_t markedNumber();

  // The top dialog when it asks the save question, else null.
  zr::Route* saveQuestion();
  // Lets time pass until a save question shows (at most `ms`).
  zr::Route* untilSaveQuestion(int ms);
  // Opens the menu of the row drawn at filtered position `i` and chooses
  // `entry`.
  void menuOnRow(int i, const char* entry);
  // Clicks the button `name` of the top dialog.
  void press(const char* name);
  // The saves the device took, in order.
  std::vector<zr::virt::VirtualDeviceState::Write> saves();
  // Every stored preset but those in `chosen` holds what it held before.
  void expectOnlyChanged(const std::map<int32_t, zr::virt::Bytes>& before, const std::vector<int32_t>& chosen);
  zr::virt::VirtualPreset storedPreset(int32_t number);
  static QString nameOf(const zr::virt::VirtualPreset& preset);
  // Answers "Continue" to every save question on show, letting `ms` pass.
  void continueEveryQuestion(int ms);
  int questionsAnswered = 0;

 private:
  int warnings_ = 0;
};

}  // namespace zr::test
