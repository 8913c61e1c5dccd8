#pragma once
// The application's own copy of a message posted to a message port.
//
// Built from a ZrCObject by the post function; the copy is complete before
// the post function returns, except for external bytes, whose ownership moves
// into the copy: the copy calls their finalizer exactly once, when it is
// destroyed (delivered and handled, or dropped undelivered).
//
// Threads: built on the posting thread, then handed over whole to the GUI
// thread; never shared between threads.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ZrPortApi.h"

namespace zr {

class PortMessage {
 public:
  enum class Type { Null, Int32, Int64, Array, ExternalBytes };

  // Nested arrays deeper than this are refused (a malformed message must not
  // exhaust the posting thread's stack).
  static constexpr int kMaxDepth = 16;

  // The copy of `object`, or nothing when it is malformed (unknown type,
  // negative length, missing element, nested too deeply). Nothing is taken
  // over from a refused message.
  static std::optional<PortMessage> copyOf(const ZrCObject& object);

  PortMessage() = default;
  ~PortMessage();
  PortMessage(PortMessage&& other) noexcept;
  PortMessage& operator=(PortMessage&& other) noexcept;
  PortMessage(const PortMessage&) = delete;
  PortMessage& operator=(const PortMessage&) = delete;

  Type type() const { return type_; }
  // Int32 or Int64 widened; 0 for anything else.
  int64_t integer() const;
  bool isInteger() const { return type_ == Type::Int32 || type_ == Type::Int64; }

  // Elements of an array (empty for anything else).
  const std::vector<PortMessage>& elements() const { return elements_; }
  std::size_t size() const { return elements_.size(); }
  const PortMessage& operator[](std::size_t i) const { return elements_[i]; }

  // External bytes, valid while this message lives (empty for anything else).
  std::span<const uint8_t> bytes() const;

  // Gives the external bytes back to the sender: nothing is finalised.
  void releaseOwnership();

 private:
  static bool isWellFormed(const ZrCObject& object, int depth);
  static PortMessage copyChecked(const ZrCObject& object);
  void finalize();

  Type type_ = Type::Null;
  int64_t integer_ = 0;
  std::vector<PortMessage> elements_;
  uint8_t* data_ = nullptr;
  intptr_t length_ = 0;
  void* peer_ = nullptr;
  ZrBytesFinalizer finalizer_ = nullptr;
};

}  // namespace zr
