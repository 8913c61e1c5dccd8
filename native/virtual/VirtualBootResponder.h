#pragma once
// The device as the boot updater meets it: it reassembles the chunked boot
// messages (part info 0x500000A, block 0x500000C, end 0x500000B), checks the
// info, block and end sums and counts, rebuilds each part and compares it
// byte for byte with the image, and answers every message with an
// acknowledgement (code 10 info, 12 block, 11 end; status 1 accepted, 0
// refused) as a chunked reply at the message's address, body
// code | status << 16, little-endian. Reads the frames itself, apart from the
// library.
//
// Faults are scripted per boot message, counted from 0 in arrival order
// (resent messages count again).
//
// Thread safety: every member may be called from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zr::virt {

enum class BootFault {
  Refuse,     // answers with status 0
  Silent,     // takes nothing and answers nothing (the message is lost)
  LoseAck,    // takes the message, its acknowledgement is lost
  StrayCode,  // sends an acknowledgement of `strayCode` while the message is still arriving
};

struct BootFaultAt {
  BootFault fault = BootFault::Refuse;
  int message = 0;
  int count = 1;  // messages affected from `message` on; -1: all of them
  std::uint16_t strayCode = 12;
};

class VirtualBootResponder {
public:
  using Frame = std::vector<std::uint8_t>;

  VirtualBootResponder() = default;

  void addFault(const BootFaultAt& fault);
  // The bytes each part (0x80 A, 0x81 B) should arrive with.
  void expectParts(std::map<int, std::vector<std::uint8_t>> parts);

  // One frame of the host; returns the frames the device answers with.
  // Frames that are not chunked boot messages are ignored.
  std::vector<Frame> receive(std::span<const std::uint8_t> frame);

  // "info 128 2 1025", "block 0", "end 2", one per whole message taken, in
  // order; "lost <n>" for a message the script dropped.
  std::vector<std::string> log() const;
  std::map<int, std::vector<std::uint8_t>> rebuiltParts() const;
  std::vector<std::string> problems() const;
  // Acknowledgements sent: (code, status).
  std::vector<std::pair<int, int>> acknowledgements() const;

  static Frame acknowledgementFrame(std::uint32_t address, std::uint16_t code, std::uint16_t status);

private:
  const BootFaultAt* faultFor(int message, BootFault kind) const;
  std::vector<Frame> take(std::uint32_t address, const std::vector<std::uint8_t>& body, int message);
  bool takeInfo(const std::vector<std::uint8_t>& body);
  bool takeBlock(const std::vector<std::uint8_t>& body);
  bool takeEnd(const std::vector<std::uint8_t>& body);

  mutable std::mutex mutex_;
  std::vector<BootFaultAt> faults_;
  std::map<int, std::vector<std::uint8_t>> expected_;

  // Stream being reassembled.
  std::vector<std::uint8_t> stream_;
  std::uint32_t streamLength_ = 0;
  bool streaming_ = false;
  int messagesSeen_ = 0;

  // Part being received.
  bool partOpen_ = false;
  int partType_ = 0;
  std::uint32_t partSize_ = 0;
  std::uint16_t partBlocks_ = 0;
  std::uint16_t partSum_ = 0;
  std::vector<std::uint8_t> partBytes_;
  std::uint16_t blocksTaken_ = 0;
  std::uint16_t lastEndCount_ = 0;  // a repeated end of the part just completed is acknowledged again
  bool lastEndValid_ = false;

  std::vector<std::string> log_;
  std::map<int, std::vector<std::uint8_t>> rebuilt_;
  std::vector<std::string> problems_;
  std::vector<std::pair<int, int>> acks_;
};

}  // namespace zr::virt
