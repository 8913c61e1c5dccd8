/*
 * Copies a message tree from a native sender into an owned PortMessage and finalises its external
 * bytes when the copy goes. The whole tree is checked before copying starts. Integers and array
 * elements are copied by value, but external bytes keep the sender's pointer, length, peer and
 * finalizer, so the copy takes over the buffer. Moves leave the source Null with no finalizer, so
 * a buffer is finalised at most once. releaseOwnership clears the finalizers throughout the tree
 * so that the bytes stay with the sender.
 */
#include "runtime/PortMessage.h"

#include <cstring>
#include <type_traits>

namespace zr {

namespace {

// The type field comes from the other side of a C interface and may hold any
// bits: it is read as its underlying integer, never as the enumeration.
std::underlying_type_t<ZrCObjectType> rawType(const ZrCObject& object) {
  std::underlying_type_t<ZrCObjectType> raw;
  std::memcpy(&raw, &object.type, sizeof raw);
  return raw;
}

}  // namespace

std::optional<PortMessage> PortMessage::copyOf(const ZrCObject& object) {
  // Checked whole before anything is copied, so that a refused message has
  // handed over none of its bytes.
  if (!isWellFormed(object, 0)) return std::nullopt;
  return copyChecked(object);
}

// depth is 0 for the top message. An array is refused at depth kMaxDepth or deeper, so arrays nest
// at most kMaxDepth levels.
bool PortMessage::isWellFormed(const ZrCObject& object, int depth) {
  switch (rawType(object)) {
    case ZrCObject_kNull:
    case ZrCObject_kInt32:
    case ZrCObject_kInt64:
      return true;
    case ZrCObject_kExternalBytes:
      // A negative length, or a null buffer that claims bytes, is refused. A null buffer with
      // length 0 passes, and bytes() then gives an empty span.
      return object.value.as_external_bytes.length >= 0 &&
             (object.value.as_external_bytes.data != nullptr || object.value.as_external_bytes.length == 0);
    case ZrCObject_kArray: {
      if (depth >= kMaxDepth) return false;
      const intptr_t length = object.value.as_array.length;
      if (length < 0 || (length > 0 && object.value.as_array.values == nullptr)) return false;
      for (intptr_t i = 0; i < length; ++i) {
        const ZrCObject* element = object.value.as_array.values[i];
        if (element == nullptr || !isWellFormed(*element, depth + 1)) return false;
      }
      return true;
    }
  }
  // Any type value other than the five listed ends up here and is refused.
  return false;
}

// Expects isWellFormed to have passed, because it follows element pointers and casts lengths
// without checking them.
PortMessage PortMessage::copyChecked(const ZrCObject& object) {
  PortMessage copy;
  switch (rawType(object)) {
    case ZrCObject_kNull:
      // Null keeps the default state.
      break;
    case ZrCObject_kInt32:
      copy.type_ = Type::Int32;
      copy.integer_ = object.value.as_int32;
      break;
    case ZrCObject_kInt64:
      copy.type_ = Type::Int64;
      copy.integer_ = object.value.as_int64;
      break;
    case ZrCObject_kExternalBytes:
      copy.type_ = Type::ExternalBytes;
      copy.data_ = object.value.as_external_bytes.data;
      copy.length_ = object.value.as_external_bytes.length;
      copy.peer_ = object.value.as_external_bytes.peer;
      copy.finalizer_ = object.value.as_external_bytes.finalizer;
      break;
    case ZrCObject_kArray:
      copy.type_ = Type::Array;
      // The length was checked to be non-negative, so the cast keeps its value.
      copy.elements_.reserve(static_cast<std::size_t>(object.value.as_array.length));
      for (intptr_t i = 0; i < object.value.as_array.length; ++i) {
        copy.elements_.push_back(copyChecked(*object.value.as_array.values[i]));
      }
      break;
  }
  return copy;
}

PortMessage::~PortMessage() { finalize(); }

PortMessage::PortMessage(PortMessage&& other) noexcept
    : type_(other.type_),
      integer_(other.integer_),
      elements_(std::move(other.elements_)),
      data_(other.data_),
      length_(other.length_),
      peer_(other.peer_),
      finalizer_(other.finalizer_) {
  // The source is emptied so that its destructor finalises nothing.
  other.type_ = Type::Null;
  other.elements_.clear();
  other.data_ = nullptr;
  other.length_ = 0;
  other.finalizer_ = nullptr;
}

PortMessage& PortMessage::operator=(PortMessage&& other) noexcept {
  if (this != &other) {
    // Any buffer this object already holds is finalised before it is overwritten.
    finalize();
    type_ = other.type_;
    integer_ = other.integer_;
    elements_ = std::move(other.elements_);
    data_ = other.data_;
    length_ = other.length_;
    peer_ = other.peer_;
    finalizer_ = other.finalizer_;
    other.type_ = Type::Null;
    other.elements_.clear();
    other.data_ = nullptr;
    other.length_ = 0;
    other.finalizer_ = nullptr;
  }
  return *this;
}

// Messages that are not integers read as 0.
int64_t PortMessage::integer() const { return isInteger() ? integer_ : 0; }

std::span<const uint8_t> PortMessage::bytes() const {
  if (type_ != Type::ExternalBytes || data_ == nullptr) return {};
  return {data_, static_cast<std::size_t>(length_)};
}

// Data and length stay readable, but no finalizer runs later, in this message or in any nested
// one.
void PortMessage::releaseOwnership() {
  finalizer_ = nullptr;
  for (auto& element : elements_) element.releaseOwnership();
}

void PortMessage::finalize() {
  if (type_ == Type::ExternalBytes && finalizer_ != nullptr) {
    auto finalizer = finalizer_;
    // Clearing the finalizer before calling it means a second finalize call cannot run it again.
    finalizer_ = nullptr;
    finalizer(data_, peer_);
  }
  // Clearing the elements destroys each one, which finalises the nested buffers.
  elements_.clear();
}

}  // namespace zr
