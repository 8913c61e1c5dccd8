/*
 * Turns host frames into whole boot messages, checks them and answers them. receive checks each
 * frame's header and nibble checksum and appends chunks in offset order. Once the announced length
 * has arrived, it splits off the address and body length and passes the body to take. take applies
 * the scripted faults and sends the body to takeInfo, takeBlock or takeEnd, which share the state
 * of the part being received. Each public member holds mutex_ for the whole call, and the private
 * ones rely on that lock. Faults in the host's data are collected as text in problems_ and do not
 * stop the responder.
 */
#include "virtual/VirtualBootResponder.h"

#include "virtual/VirtualBytes.h"

#include <algorithm>

namespace zr::virt {

namespace {

constexpr std::uint32_t kInfo = 0x500000A, kEnd = 0x500000B, kBlock = 0x500000C;
constexpr std::uint16_t kCodeInfo = 10, kCodeEnd = 11, kCodeBlock = 12;

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Keeps the low 16 bits of the byte sum: 1024 bytes of 0xFF sum to 0x3FC00, which gives 0xFC00.
std::uint16_t sum16(const std::uint8_t* begin, const std::uint8_t* end) {
  std::uint32_t sum = 0;
  for (auto p = begin; p != end; ++p)
    sum += *p;
  return static_cast<std::uint16_t>(sum);
}

// Any address other than info or end maps to the block code, so take filters unknown addresses
// before calling this.
std::uint16_t codeFor(std::uint32_t address) {
  return address == kInfo ? kCodeInfo : address == kEnd ? kCodeEnd : kCodeBlock;
}

}  // namespace

void VirtualBootResponder::addFault(const BootFaultAt& fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(fault);
}

void VirtualBootResponder::expectParts(std::map<int, std::vector<std::uint8_t>> parts) {
  std::lock_guard lock(mutex_);
  expected_ = std::move(parts);
}

// The stream is the address, the body length 4, the code and the status, each little-endian, 12
// bytes in all. For code 12 and status 1 the body is 0C 00 01 00. Each byte goes out as its high
// nibble and then its low nibble, so 12 bytes become 24 nibbles. The checksum at index 7 is the
// nibble sum modulo 128, written after the nibbles are added over a zero placeholder.
VirtualBootResponder::Frame VirtualBootResponder::acknowledgementFrame(std::uint32_t address, std::uint16_t code,
                                                                       std::uint16_t status) {
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 4; ++i)
    stream.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
  stream.insert(stream.end(), {4, 0, 0, 0});
  stream.push_back(static_cast<std::uint8_t>(code));
  stream.push_back(static_cast<std::uint8_t>(code >> 8));
  stream.push_back(static_cast<std::uint8_t>(status));
  stream.push_back(static_cast<std::uint8_t>(status >> 8));

  Frame f{0xF0, 0x21, 0x25, 'X', 'W', 0x00, 0x00, 0x00, 0x12,
          static_cast<std::uint8_t>(stream.size() & 0x7F), static_cast<std::uint8_t>(stream.size() >> 7), 0x00, 0x00};
  unsigned sum = 0;
  for (const auto b : stream) {
    f.push_back(static_cast<std::uint8_t>(b >> 4));
    f.push_back(static_cast<std::uint8_t>(b & 0x0F));
    sum += (b >> 4) + (b & 0x0F);
  }
  f[7] = static_cast<std::uint8_t>(sum & 0x7F);
  f.push_back(0xF7);
  return f;
}

// The first matching entry of the given kind wins. A fault at message 3 with count 2 covers
// messages 3 and 4, count -1 covers 3 onward, and count 0 never matches.
const BootFaultAt* VirtualBootResponder::faultFor(int message, BootFault kind) const {
  for (const auto& f : faults_)
    if (f.fault == kind && message >= f.message && (f.count < 0 || message < f.message + f.count))
      return &f;
  return nullptr;
}

std::vector<VirtualBootResponder::Frame> VirtualBootResponder::receive(std::span<const std::uint8_t> m) {
  std::lock_guard lock(mutex_);
  // F0 21 25 'X' 'W' 00 00 sum type len(2) pos(2) nibbles F7
  if (m.size() < 15 || m[0] != 0xF0 || m[1] != 0x21 || m[2] != 0x25 || m[3] != 'X' || m[4] != 'W' ||
      m.back() != 0xF7)
    return {};
  // Length and offset are each two 7-bit bytes, low byte first: 0x0C 0x01 gives 140. The nibbles
  // lie between the 13-byte header and the closing F7.
  const std::uint32_t length = m[9] | (m[10] << 7);
  const std::uint32_t offset = m[11] | (m[12] << 7);
  const std::size_t nibbles = m.size() - 14;
  if (nibbles % 2 != 0) {
    problems_.push_back("odd nibble count");
    return {};
  }
  unsigned sum = 0;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 13; i < 13 + nibbles; i += 2) {
    sum += m[i] + m[i + 1];
    bytes.push_back(static_cast<std::uint8_t>((m[i] << 4) | (m[i + 1] & 0x0F)));
  }
  // A wrong checksum is recorded, but the chunk is still used.
  if ((sum & 0x7F) != m[7])
    problems_.push_back("chunk checksum wrong");

  std::vector<Frame> out;
  // Offset 0 always starts a new message and drops any unfinished one. A stray-code fault answers
  // at this point, before the message is complete, with status 1 at the block address.
  if (offset == 0) {
    if (streaming_)
      problems_.push_back("a new message started before the last one was complete");
    stream_.clear();
    streamLength_ = length;
    streaming_ = true;
    if (const auto* stray = faultFor(messagesSeen_, BootFault::StrayCode); stray != nullptr)
      out.push_back(acknowledgementFrame(kBlock, stray->strayCode, 1));
  } else if (!streaming_ || offset != stream_.size()) {
    problems_.push_back("chunk at offset " + std::to_string(offset) + " out of order");
    return out;
  }
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  // More chunks are needed, so nothing is answered yet.
  if (stream_.size() < streamLength_)
    return out;
  streaming_ = false;
  // An overshoot also ends the stream. Fewer than 8 bytes cannot hold the address and body length.
  if (stream_.size() != streamLength_ || stream_.size() < 8) {
    problems_.push_back("stream of the wrong length");
    return out;
  }
  const std::uint32_t address = static_cast<std::uint32_t>(readLe32(stream_, 0));
  const std::uint32_t bodyLength = static_cast<std::uint32_t>(readLe32(stream_, 4));
  if (bodyLength != stream_.size() - 8) {
    problems_.push_back("body length field wrong");
    return out;
  }
  const std::vector<std::uint8_t> body(stream_.begin() + 8, stream_.end());
  // Only whole, well-formed messages get an index, and a resent message gets a new one. Messages
  // at unknown addresses still use up an index.
  const int message = messagesSeen_++;
  auto answers = take(address, body, message);
  out.insert(out.end(), answers.begin(), answers.end());
  return out;
}

std::vector<VirtualBootResponder::Frame> VirtualBootResponder::take(std::uint32_t address,
                                                                    const std::vector<std::uint8_t>& body,
                                                                    int message) {
  if (address != kInfo && address != kBlock && address != kEnd)
    return {};
  if (faultFor(message, BootFault::Silent) != nullptr) {
    log_.push_back("lost " + std::to_string(message));
    return {};
  }
  bool ok = false;
  if (address == kInfo)
    ok = takeInfo(body);
  else if (address == kBlock)
    ok = takeBlock(body);
  else
    ok = takeEnd(body);
  // Refuse acts after the message has been taken, so a refused block stays appended and only the
  // status becomes 0. LoseAck keeps the message's effect but records no acknowledgement.
  if (faultFor(message, BootFault::Refuse) != nullptr)
    ok = false;
  if (faultFor(message, BootFault::LoseAck) != nullptr)
    return {};
  const std::uint16_t status = ok ? 1 : 0;
  acks_.emplace_back(codeFor(address), status);
  return {acknowledgementFrame(address, codeFor(address), status)};
}

// The info body holds type (16 bits), block count (16), size (32), a reserved field (32) that must
// be 0, the part sum (16), and an info sum over bytes 0 to 13. The block count must be the size
// rounded up to 1024: 1025 bytes need 2 blocks. Part state is reset even when the info is
// rejected, so later blocks fail until a valid info arrives.
bool VirtualBootResponder::takeInfo(const std::vector<std::uint8_t>& body) {
  if (body.size() != 16) {
    problems_.push_back("info of " + std::to_string(body.size()) + " bytes");
    return false;
  }
  partType_ = le16(body, 0);
  partBlocks_ = le16(body, 2);
  partSize_ = static_cast<std::uint32_t>(readLe32(body, 4));
  partSum_ = le16(body, 12);
  log_.push_back("info " + std::to_string(partType_) + " " + std::to_string(partBlocks_) + " " +
                 std::to_string(partSize_));
  partBytes_.clear();
  blocksTaken_ = 0;
  lastEndValid_ = false;
  partOpen_ = false;
  if (partType_ != 0x80 && partType_ != 0x81)
    problems_.push_back("unknown part type " + std::to_string(partType_));
  else if (le16(body, 14) != sum16(body.data(), body.data() + 14))
    problems_.push_back("info sum wrong");
  else if (partBlocks_ != (partSize_ + 1023) / 1024 || static_cast<std::uint32_t>(readLe32(body, 8)) != 0)
    problems_.push_back("info block count or reserved field wrong");
  else
    partOpen_ = true;
  return partOpen_;
}

bool VirtualBootResponder::takeBlock(const std::vector<std::uint8_t>& body) {
  // The block is logged before the checks, so a rejected block appears in the log too.
  // blocksTaken_ advances only on success, so a resent block carries the same number.
  log_.push_back("block " + std::to_string(blocksTaken_));
  if (!partOpen_) {
    problems_.push_back("block without a part");
    return false;
  }
  // A block is 1024 data bytes followed by their 16-bit sum.
  if (body.size() != 1026 || le16(body, 1024) != sum16(body.data(), body.data() + 1024)) {
    problems_.push_back("block " + std::to_string(blocksTaken_) + " malformed or with a wrong sum");
    return false;
  }
  if (blocksTaken_ >= partBlocks_) {
    problems_.push_back("more blocks than announced");
    return false;
  }
  partBytes_.insert(partBytes_.end(), body.begin(), body.begin() + 1024);
  ++blocksTaken_;
  return true;
}

bool VirtualBootResponder::takeEnd(const std::vector<std::uint8_t>& body) {
  if (body.size() != 4) {
    problems_.push_back("end of " + std::to_string(body.size()) + " bytes");
    return false;
  }
  const std::uint16_t count = le16(body, 0);
  log_.push_back("end " + std::to_string(count));
  // A repeated end after a completed part is accepted only if the last end succeeded with the same
  // count. This lets a resend succeed after its acknowledgement was lost.
  if (!partOpen_)
    return lastEndValid_ && count == lastEndCount_;  // the part's end once more
  // The part closes even when its end fails.
  partOpen_ = false;
  bool ok = true;
  if (count != partBlocks_ || count != blocksTaken_ || body[2] != 0x55 || body[3] != 0x55) {
    problems_.push_back("end count " + std::to_string(count) + " after " + std::to_string(blocksTaken_) + " of " +
                        std::to_string(partBlocks_) + " blocks");
    ok = false;
  }
  // Trailing padding is cut off: a 1025-byte part arrives as 2048 bytes, and the other 1023 must
  // be zero. A nonzero byte there is only reported and does not refuse the end.
  std::vector<std::uint8_t> part(partBytes_.begin(),
                                 partBytes_.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(partSize_, partBytes_.size())));
  if (std::any_of(partBytes_.begin() + static_cast<std::ptrdiff_t>(part.size()), partBytes_.end(),
                  [](std::uint8_t b) { return b != 0; }))
    problems_.push_back("last block not filled with zero bytes");
  if (sum16(part.data(), part.data() + part.size()) != partSum_) {
    problems_.push_back("part sum wrong");
    ok = false;
  }
  const auto expected = expected_.find(partType_);
  if (expected == expected_.end() || expected->second != part) {
    problems_.push_back("part " + std::to_string(partType_) + " differs from the image");
    ok = false;
  }
  // The part is stored even when it differs from the image, so a test can inspect what arrived.
  rebuilt_[partType_] = part;
  lastEndValid_ = ok;
  lastEndCount_ = count;
  return ok;
}

// This getter and the three below return copies under the lock, so another thread may call receive
// meanwhile.
std::vector<std::string> VirtualBootResponder::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::map<int, std::vector<std::uint8_t>> VirtualBootResponder::rebuiltParts() const {
  std::lock_guard lock(mutex_);
  return rebuilt_;
}

std::vector<std::string> VirtualBootResponder::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

std::vector<std::pair<int, int>> VirtualBootResponder::acknowledgements() const {
  std::lock_guard lock(mutex_);
  return acks_;
}

}  // namespace zr::virt
