/*
 * Plays the boot code for the old-protocol updater. receive passes each host frame to handle under
 * the lock; handle logs and checks the frame, builds the answer, and tracks the section in
 * progress through location_, headerSize_, headerFrames_, framesTaken_ and current_. A section end
 * calls finishSection, which trims the rebuilt bytes, compares them with expected_ and files them
 * in rebuilt_. The script can then withhold answers, and the jump hook runs once the lock is
 * released.
 */
#include "virtual/VirtualOldUpdateResponder.h"

#include <algorithm>

namespace zr::virt {

namespace {

constexpr std::uint8_t kF0 = 0xF0, kF7 = 0xF7;

// Wraps a body as F0 7E 48 <body> F7, the shape of every answer here.
VirtualOldUpdateResponder::Frame reply(std::initializer_list<std::uint8_t> body) {
  VirtualOldUpdateResponder::Frame f{kF0, 0x7E, 0x48};
  f.insert(f.end(), body);
  f.push_back(kF7);
  return f;
}

VirtualOldUpdateResponder::Frame ack() { return reply({0x03, 0x7F}); }
VirtualOldUpdateResponder::Frame nak() { return reply({0x03, 0x7E}); }

// Joins the low nibbles of eight bytes starting at `at`, most significant first: nibbles 0 0 0 0 0
// 3 E 8 give 1000. The caller must make sure at + 8 bytes exist; the header check of 21 bytes
// covers offsets 4 and 12.
std::uint32_t nibblesMsbFirst(std::span<const std::uint8_t> m, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 8; ++i)
    v = (v << 4) | (m[at + i] & 0x0F);
  return v;
}

}  // namespace

VirtualOldUpdateResponder::VirtualOldUpdateResponder(OldUpdateScript script) : script_(script) {}

void VirtualOldUpdateResponder::expectSections(std::map<int, std::vector<std::uint8_t>> sections) {
  std::lock_guard lock(mutex_);
  expected_ = std::move(sections);
}

void VirtualOldUpdateResponder::setJumpHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  jumpHook_ = std::move(hook);
}

std::vector<VirtualOldUpdateResponder::Frame> VirtualOldUpdateResponder::receive(std::span<const std::uint8_t> frame) {
  std::function<void()> hook;
  std::vector<Frame> out;
  {
    std::lock_guard lock(mutex_);
    const bool wasJumped = jumped_;
    out = handle(frame);
    // The hook is taken only on the frame that first sets jumped_, so a repeated jump does not run
    // it again.
    if (!wasJumped && jumped_)
      hook = jumpHook_;
    const int seen = messagesSeen_++;
    // The script only withholds answers. The frame has already been logged and applied to the
    // section state, and messagesSeen_ counts every frame, malformed ones included.
    if (script_.silent || (script_.answerOnly >= 0 && seen >= script_.answerOnly))
      out.clear();
  }
  // This runs after the lock is released, so the hook may call back into this responder without
  // blocking on mutex_.
  if (hook)
    hook();
  return out;
}

std::vector<VirtualOldUpdateResponder::Frame> VirtualOldUpdateResponder::handle(std::span<const std::uint8_t> m) {
  // A frame under five bytes, or one not framed as F0 7E 48 ... F7, is only logged. It gets no
  // answer and changes no section state.
  if (m.size() < 5 || m[0] != kF0 || m[1] != 0x7E || m[2] != 0x48 || m.back() != kF7) {
    log_.push_back("other");
    return {};
  }
  const std::uint8_t cmd = m[3];
  const std::uint16_t h = script_.frameDataSize;
  switch (cmd) {
    case 0x01: {
      log_.push_back("query");
      Frame answer{kF0, 0x7E, 0x48, 0x01, 0x01};
      for (std::uint8_t i = 0; answer.size() < 36; ++i)
        answer.push_back(static_cast<std::uint8_t>(0x20 + i));  // model and serial text
      // The size goes out as two bytes, the value shifted down four bits and its low nibble; the
      // default 128 gives 08 00.
      const std::uint16_t size = script_.queryAnswer == OldUpdateScript::QueryAnswer::ZeroSize ? 0 : h;
      answer.push_back(static_cast<std::uint8_t>((size >> 4) & 0x7F));
      answer.push_back(static_cast<std::uint8_t>(size & 0x0F));
      answer.push_back(kF7);
      // Short cuts the 39-byte answer to 20 bytes and still ends it with F7.
      if (script_.queryAnswer == OldUpdateScript::QueryAnswer::Short) {
        answer.resize(20);
        answer.back() = kF7;
      }
      return {answer};
    }
    case 0x7F: {
      if (m.size() != 6) {
        problems_.push_back("location message of " + std::to_string(m.size()) + " bytes");
        return {nak()};
      }
      // A new location drops any header in progress, so an end that follows without a header
      // finishes no section.
      location_ = m[4];
      headerFrames_ = 0;
      log_.push_back("location " + std::to_string(location_));
      return {reply({0x7F, static_cast<std::uint8_t>(location_),
                     static_cast<std::uint8_t>(script_.refuseLocation ? 0x7E : 0x7F)})};
    }
    case 0x02: {
      if (m.size() != 21) {
        problems_.push_back("header message of " + std::to_string(m.size()) + " bytes");
        return {nak()};
      }
      headerSize_ = nibblesMsbFirst(m, 4);
      headerFrames_ = nibblesMsbFirst(m, 12);
      log_.push_back("header " + std::to_string(headerSize_) + " " + std::to_string(headerFrames_));
      if (location_ < 0)
        problems_.push_back("header before any location");
      // The frame count must be the size divided by the frame data size, rounded up. A size of
      // 1000 with 128 bytes per frame needs (1000 + 127) / 128 = 8 frames.
      if (h == 0 || headerFrames_ != (headerSize_ + h - 1) / h)
        problems_.push_back("header frame count " + std::to_string(headerFrames_) + " does not fit size " +
                            std::to_string(headerSize_));
      current_.clear();
      framesTaken_ = 0;
      return {script_.refuseHeader ? nak() : ack()};
    }
    case 0x0B: {
      if (m.size() != 11) {
        problems_.push_back("version check of " + std::to_string(m.size()) + " bytes");
        return {};
      }
      log_.push_back(std::string("version ") + static_cast<char>(m[5]) + " " + std::to_string(m[6] - 0x30) + " " +
                     std::to_string(m[7] - 0x30) + " " + std::to_string(m[8] - 0x30));
      return {};
    }
    case 0x04: {
      // The count goes up before any check, so malformed frames also advance the index that
      // refuseDataFrameOnce is compared with.
      const int seen = dataFramesSeen_++;
      const std::size_t nibbles = std::size_t{2} * h;
      // A data frame holds five leading bytes, two nibbles per data byte, two checksum nibbles and
      // F7. With 128 bytes per frame, that makes 264 bytes.
      if (m.size() != nibbles + 8) {
        log_.push_back("bad data");
        problems_.push_back("data frame of " + std::to_string(m.size()) + " bytes");
        return {nak()};
      }
      log_.push_back("data " + std::to_string(m[4]));
      unsigned sum = 0;
      for (std::size_t i = 5; i < 5 + nibbles; ++i)
        sum += m[i];
      const std::uint8_t carried = static_cast<std::uint8_t>((m[5 + nibbles] << 4) | m[6 + nibbles]);
      // The checksum is the low eight bits of the sum of the nibble bytes, carried as two nibbles.
      // The index byte must equal the frames taken so far modulo 128, so the 129th frame carries
      // index 0.
      if (static_cast<std::uint8_t>(sum) != carried || m[4] != framesTaken_ % 128) {
        problems_.push_back("data frame " + std::to_string(m[4]) + " with a wrong sum or index");
        return {nak()};
      }
      // A scripted refusal leaves framesTaken_ and current_ unchanged, so a resend with the same
      // index is accepted.
      if (script_.refuseEveryDataFrame || (seen == script_.refuseDataFrameOnce && !refusedOnce_)) {
        refusedOnce_ = refusedOnce_ || seen == script_.refuseDataFrameOnce;
        return {nak()};
      }
      for (std::size_t i = 5; i < 5 + nibbles; i += 2)
        current_.push_back(static_cast<std::uint8_t>((m[i] << 4) | (m[i + 1] & 0x0F)));
      ++framesTaken_;
      return {ack()};
    }
    case 0x05:
      log_.push_back("end");
      if (m.size() != 6 || m[4] != 0x7B)
        problems_.push_back("section end malformed");
      // Only a section whose header arrived and which is not yet finished gets closed. An end
      // after a location alone, or a repeated end, is still acknowledged but rebuilds nothing.
      if (headerFrames_ != 0)
        finishSection();
      return {ack()};
    case 0x07:
      log_.push_back("mcu");
      if (script_.badMcuReply)
        return {nak()};
      return {reply({0x07, 0x11, 0x22, 0x33, 0x44})};
    case 0x09:
      log_.push_back("jump");
      jumped_ = true;
      return {};
    default:
      log_.push_back("other " + std::to_string(cmd));
      return {};
  }
}

void VirtualOldUpdateResponder::finishSection() {
  if (framesTaken_ != headerFrames_)
    problems_.push_back("location " + std::to_string(location_) + ": " + std::to_string(framesTaken_) + " of " +
                        std::to_string(headerFrames_) + " frames");
  // Each data frame carries exactly the frame data size, so the last frame pads past the header's
  // size. 1000 bytes in 8 frames of 128 leave 24 padding bytes, which must be 0xFF before they are
  // cut off.
  if (current_.size() < headerSize_) {
    problems_.push_back("location " + std::to_string(location_) + ": section short");
  } else {
    if (std::any_of(current_.begin() + headerSize_, current_.end(), [](std::uint8_t b) { return b != 0xFF; }))
      problems_.push_back("location " + std::to_string(location_) + ": padding is not 0x0F nibbles");
    current_.resize(headerSize_);
  }
  const auto expected = expected_.find(location_);
  if (expected == expected_.end())
    problems_.push_back("location " + std::to_string(location_) + ": no section expected there");
  else if (expected->second != current_)
    problems_.push_back("location " + std::to_string(location_) + ": rebuilt section differs from the image");
  // A later section sent to the same location replaces the earlier rebuilt bytes.
  rebuilt_[location_] = current_;
  headerFrames_ = 0;
  current_.clear();
}

std::vector<std::string> VirtualOldUpdateResponder::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::map<int, std::vector<std::uint8_t>> VirtualOldUpdateResponder::rebuiltSections() const {
  std::lock_guard lock(mutex_);
  return rebuilt_;
}

std::vector<std::string> VirtualOldUpdateResponder::problems() const {
  std::lock_guard lock(mutex_);
  return problems_;
}

bool VirtualOldUpdateResponder::jumped() const {
  std::lock_guard lock(mutex_);
  return jumped_;
}

}  // namespace zr::virt
