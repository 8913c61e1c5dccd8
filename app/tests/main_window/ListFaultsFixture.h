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

class ZrPresetItem;

namespace zr::test {

class ListFaults : public ConnectedLibrarian {
 protected:
  static constexpr const char* kTimeoutText = "Data transfer timeout. Please try again.";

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
  // time-out text.
  const int& countWarnings();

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
  // Answers "Continue" to every save question on show, letting `ms` pass.
  void continueEveryQuestion(int ms);
  int questionsAnswered = 0;

 private:
  int warnings_ = 0;
};

}  // namespace zr::test
