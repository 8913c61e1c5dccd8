#pragma once
// What the window asked the device to do to its stored presets, each
// command with the preset it named, held against what the device did (its
// log of writes). Independent of how the window keeps its list in step: a
// write is right when the window asked for that kind of write on that
// preset, whatever the device's places were.
//
// - Every write the device took was asked for, on that preset: a save of
//   the edited preset into its own slot, a Save As, a delete, a paste, a
//   rename or style, an import. So no other preset changed, and each holds
//   its first content or the last one written into it on the user's word.
// - Every save stored the working copy of the preset the user had as
//   current when asking: the one the save named as played, which was the
//   preset the window drew as current or the one the device played then.
// - Every save of the edited preset asked for while the device held those
//   edits stored them (the user said "Continue"), unless the user was told
//   that a command could not go.
//
// Threads: the test's (GUI) thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ZrPresetListSync.h"
#include "runtime/Subscription.h"

class ZrModelPresetControl;

namespace zr::virt {
class VirtualDeviceServer;
}

namespace zr::test {

class AskedLedger {
 public:
  // `drawnCurrent`: the number of the preset the window draws as current
  // (-1 when it draws none).
  AskedLedger(ZrModelPresetControl& control, zr::virt::VirtualDeviceServer& device, std::function<int()> drawnCurrent);

  // The user was told that something could not be done.
  void userWarned() { ++warnings_; }

  // Failures, one line each; empty when the device did only what was asked.
  std::vector<std::string> writesNotAsked() const;
  std::vector<std::string> editsNotStored() const;

 private:
  struct Entry {
    ZrPlaceCommand::Kind kind;
    std::string what;
    int row;
    int number;
    std::optional<int> played;
    // The presets the user could see as current when asking.
    int drawnCurrent = -1;
    int deviceCurrent = -1;
    // For a save of the edited preset: the device's working copy then, when
    // it was edited and was the preset named.
    std::optional<int64_t> editedCopy;
    int warningsBefore = 0;
  };
  void asked(const ZrPresetListSync::Asked& asked);

  zr::virt::VirtualDeviceServer& device_;
  std::function<int()> drawnCurrent_;
  std::vector<Entry> entries_;
  int warnings_ = 0;
  zr::Subscription subscription_;
};

}  // namespace zr::test
