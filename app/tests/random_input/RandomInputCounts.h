#pragma once
// What one seed of the random input did, printed at its end: the gestures it
// held open by kind (tried, opened, and how they were answered), the writes
// the device took by kind and by the kind of gesture that chose each, the
// moves and exported files, and the messages lost by kind (answers a fault
// kept from the window, and the window's messages lost on their way in).
//
// Threads: the test's (GUI) thread.

#include <array>
#include <ostream>
#include <string>

#include "GestureLedger.h"

namespace zr::virt {
class VirtualDeviceServer;
}

namespace zr::test {

class RandomInputCounts {
 public:
  enum class Held { SaveAs, ArrowsQuestion, ClicksQuestion, Delete, Paste, Import, Export, Rename, Style, Drag, Count };

  void tried(Held held) { tally(held).tried++; }
  void opened(Held held) { tally(held).opened++; }
  void answered(Held held, GestureLedger::Answer answer) { tally(held).answers[static_cast<std::size_t>(answer)]++; }

  // `moves`: the moves the device took; `exportedFiles`: the preset files
  // exports wrote.
  void print(std::ostream& out, const std::string& seed, const zr::virt::VirtualDeviceServer& device,
             const GestureLedger& ledger, int moves, int exportedFiles) const;

 private:
  struct Tally {
    int tried = 0;
    int opened = 0;
    std::array<int, 3> answers{};
  };
  Tally& tally(Held held) { return tallies_[static_cast<std::size_t>(held)]; }

  std::array<Tally, static_cast<std::size_t>(Held::Count)> tallies_{};
};

}  // namespace zr::test
