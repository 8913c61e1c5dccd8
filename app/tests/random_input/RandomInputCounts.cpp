/*
 * Prints what one seed did as a fixed-width table. It starts with the held-gesture tallies kept in
 * `tallies_`, then the device writes from the ledger, grouped by kind and by the gesture that
 * chose each. The moves, exported files and unit steps and turns come as passed in or read from
 * the ledger. Last come the device's lost answers and unheard messages, each named by `nameOf` and
 * counted by name.
 */
#include "RandomInputCounts.h"

#include <iomanip>
#include <sstream>
#include <map>
#include <vector>

#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

namespace {

// Indexed by `Held`, row by row in `print`, so it must keep the enum's order and hold one name per
// value before `Count`.
constexpr const char* kHeldNames[] = {"Save As",      "arrows' question", "click's question", "Delete question",
                                      "Paste question", "Import sheet",   "Export",           "Rename sheet",
                                      "style popup",  "held drag"};

// A message or an answer by what it is about.
std::string nameOf(std::uint32_t address, std::span<const std::uint8_t> body, bool request) {
  // The code is the body's first little-endian 32-bit word. A body under four bytes gives 0, which
  // matches none of the codes below, so such a message takes its address's general name.
  const std::uint32_t code = body.size() >= 4 ? static_cast<std::uint32_t>(zr::virt::readLe32(body, 0)) : 0;
  switch (address) {
    case 0x10000001:
      if (code == 0x010A0000) return "list";
      // The same code names the window's request and the device's answer differently. The caller
      // says which one the body is.
      if (code == 0x010A0001) return request ? "current preset read" : "switch";
      if (code == 0x01010001) return "rename";
      if (code == 0x01010004) return "style";
      return "preset value";
    case 0x10000000:
      return "preset data";
    case 0x10000002:
      return "export read";
    case 0x11000000:
      return "globals";
    case 0x11000001:
      return code == 0x800 ? "edited flag" : "global value";
    case 0x16000000:
    case 0x16000001:
    case 0x16000002:
      return "EQ";
    case 0x05000001:
      return "save";
    case 0x05000003:
      return "move";
    case 0x05000005:
      return "delete";
    case 0x05000006:
      return "paste";
    case 0x17000000:
      return "delete or import answer";
    // Any other address is named by its hex value, so 0x12000000 prints as "0x12000000".
    default: {
      std::ostringstream hex;
      hex << "0x" << std::hex << address;
      return hex.str();
    }
  }
}

// Joins the entries in the map's key order. For example, {"click": 2, "arrows": 1} gives "arrows
// 1, click 2", and an empty map gives "".
std::string listed(const std::map<std::string, int>& counts) {
  std::string out;
  for (const auto& [name, count] : counts) out += (out.empty() ? "" : ", ") + name + " " + std::to_string(count);
  return out;
}

int total(const std::map<std::string, int>& counts) {
  int sum = 0;
  for (const auto& [name, count] : counts) sum += count;
  return sum;
}

}  // namespace

void RandomInputCounts::print(std::ostream& out, const std::string& seed, const zr::virt::VirtualDeviceServer& device,
                              const GestureLedger& ledger, int moves, int exportedFiles) const {
  out << "counts of seed " << seed << "\n";
  out << "  held gesture       tried opened continue cancel closed\n";
  for (std::size_t i = 0; i < tallies_.size(); ++i) {
    const Tally& t = tallies_[i];
    out << "  " << std::left << std::setw(18) << kHeldNames[i] << std::right << std::setw(6) << t.tried
        << std::setw(7) << t.opened << std::setw(9) << t.answers[0] << std::setw(7) << t.answers[1] << std::setw(7)
        << t.answers[2] << "\n";
  }
  // "switch by click" -> switch: click
  std::map<std::string, std::map<std::string, int>> writes;
  for (const auto& [key, count] : ledger.writesByGesture()) {
    const std::size_t by = key.find(" by ");
    writes[key.substr(0, by)][key.substr(by + 4)] += count;
  }
  out << "  device write       taken  chosen by\n";
  // The kinds print in this fixed order. `writes[kind]` inserts an empty entry for a kind never
  // taken, so its row still prints 0 with nothing after it.
  for (const char* kind : {"switch", "save", "delete", "paste", "import", "rename", "style"}) {
    const auto& by = writes[kind];
    out << "  " << std::left << std::setw(18) << kind << std::right << std::setw(6) << total(by) << "  " << listed(by)
        << "\n";
  }
  out << "  " << std::left << std::setw(18) << "move" << std::right << std::setw(6) << moves << "\n";
  out << "  " << std::left << std::setw(18) << "unit's own switch" << std::right << std::setw(6)
      << ledger.unitSwitches() << "\n";
  out << "  " << std::left << std::setw(18) << "unit's knob turned" << std::right << std::setw(6) << ledger.unitTurns()
      << "\n";
  out << "  " << std::left << std::setw(18) << "exported file" << std::right << std::setw(6) << exportedFiles << "\n";
  std::map<std::string, int> lost;
  // Lost answers are named as answers, with `request` false.
  for (const zr::virt::Reply& answer : device.lost()) lost[nameOf(answer.address, answer.body, false)]++;
  std::map<std::string, int> unheard;
  // For unheard messages, the message's type decides whether its code is named as a request.
  for (const zr::virt::DeviceMessage& message : device.unheard())
    unheard[nameOf(message.address, message.body, message.type == 0x11)]++;
  out << "  lost answer       " << std::setw(6) << total(lost) << "  " << listed(lost) << "\n";
  out << "  unheard message   " << std::setw(6) << total(unheard) << "  " << listed(unheard) << "\n";
}

}  // namespace zr::test
