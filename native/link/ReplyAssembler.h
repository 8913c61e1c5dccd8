#pragma once
// Turns the device's incoming SysEx messages into whole replies: direct
// frames at once, chunked frames once every chunk arrived in order, with
// the body decompressed by the address rule. Boot-update addresses give
// acknowledgements instead of replies.
//
// Thread safety: one instance per device, used by the MIDI input thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "link/ZrData.h"

namespace zr {

struct IncomingReply {
  std::uint32_t address = 0;
  std::vector<std::uint8_t> bytes;
  std::int32_t type = 0;
};

struct BootAcknowledgement {
  std::uint16_t code = 0;
  std::uint16_t status = 0;
};

// Nothing (incomplete, refused or ignored), a reply, or a boot acknowledgement.
using ReceiveResult = std::variant<std::monostate, IncomingReply, BootAcknowledgement>;

class ReplyAssembler {
public:
  // `message` is one whole SysEx message of the device (frame recognition
  // already passed). `compress` is the device's compression switch;
  // `productSupported` says whether chunked frames are decoded at all (when
  // not, the message is handed on raw under address 0).
  ReceiveResult handle(std::span<const std::uint8_t> message, bool compress, bool productSupported);

  // A chunked reply has started and not completed.
  bool hasPartialReply() const { return reassembly_.has_value(); }

private:
  ReceiveResult handleChunk(std::span<const std::uint8_t> message, bool compress);
  ReceiveResult complete(bool compress);

  std::optional<ZrData> reassembly_;
};

}  // namespace zr
