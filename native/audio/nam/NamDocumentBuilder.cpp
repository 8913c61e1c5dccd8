#include "audio/nam/NamDocumentBuilder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/nam/NamModelLayout.h"
#include "link/Utf8Text.h"

namespace nam {

namespace {

// What the document may keep besides twice its input: a small file's keys
// and values take a few kilobytes, the block of the list being read up to
// 1 MiB.
constexpr std::uint64_t kSlackBytes = 1 << 20;
// A weight list's blocks: each new one as large as the list so far, from
// the first's size up to the largest's (weights).
constexpr std::int64_t kFirstBlock = 64;
constexpr std::int64_t kLargestBlock = std::int64_t{1} << 18;

// About what the JSON library allocates for a value: its place in an array
// (with room for as many again, as a vector grows by doubling) or a member's
// tree node (its key, its value and the tree's links), as much again as the
// value for the list its destructor moves a container's values to (so as
// not to recurse; that list grows by doubling too), and its own heap
// memory: a long text's characters, an object's tree, an array's vector.
constexpr std::uint64_t kElementBytes = 4 * sizeof(Json);
constexpr std::uint64_t kMemberBytes = sizeof(Json::object_t::value_type) + 4 * sizeof(void*) + 2 * sizeof(Json);

std::uint64_t textBytes(const std::string& text) {
  static const std::size_t inPlace = std::string().capacity();
  return text.capacity() > inPlace ? text.capacity() + 1 : 0;
}

std::uint64_t ownBytes(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return sizeof(Json::string_t) + textBytes(value.get_ref<const Json::string_t&>());
    case Json::value_t::object:
      return sizeof(Json::object_t);
    case Json::value_t::array:
      return sizeof(Json::array_t);
    case Json::value_t::binary:
      return sizeof(Json::binary_t) + value.get_binary().capacity();
    default:
      return 0;
  }
}

// The memory the document keeps while it is built.
class MemoryBudget {
public:
  explicit MemoryBudget(std::uint64_t inputBytes)
      : limit_(2 * (inputBytes > 0 ? inputBytes : kMaxModelFileBytes) + kSlackBytes) {}

  void take(std::uint64_t bytes) {
    kept_ += bytes;
    if (kept_ > limit_)
      throw std::runtime_error("JSON values need more memory than a file of its size may take (" +
                               std::to_string(limit_) + " bytes)");
  }
  void give(std::uint64_t bytes) { kept_ -= bytes; }

  // Whether a list may have room for its whole length at once: while what
  // is so reserved over the whole file, used or not, stays within the
  // bound, so that many short lists of large models cannot reserve more
  // than the file's size allows, however often their room is given back.
  bool reserveAhead(std::uint64_t bytes) {
    if (ahead_ + bytes > limit_) return false;
    ahead_ += bytes;
    return true;
  }

private:
  std::uint64_t limit_;
  std::uint64_t kept_ = 0;
  std::uint64_t ahead_ = 0;
};

// A model's weight list as it is read.
struct WeightList {
  std::string where;                              // the model's place in the document, as the layout names it
  std::optional<std::int64_t> expected;           // its model's count, where known when the list starts
  Json* slot = nullptr;                           // the model's "weights", which takes the list when the model ends
  std::vector<std::vector<std::uint8_t>> blocks;  // float32, all full but the last while the list is read
  std::int64_t count = 0;                         // the weights of the full blocks while the list is read
  std::uint64_t bytes = 0;                        // the blocks' room, as the budget counts it
};

class DocumentBuilder {
public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DocumentBuilder(std::uint64_t inputBytes) : budget_(inputBytes) {}

  Json take() { return std::move(root_); }

  bool null() { return value(Json(nullptr)); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(number_integer_t v) { return inList_ ? weight(static_cast<float>(v)) : value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return inList_ ? weight(static_cast<float>(v)) : value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) {
    return inList_ ? weight(static_cast<float>(v)) : value(Json(v));
  }
  bool string(string_t& v) { return value(Json(checkedText(std::move(v)))); }
  bool binary(binary_t& v) { return value(Json(std::move(v))); }

  bool start_object(std::size_t) {
    open(Json::object(), placeOfObject());
    return true;
  }

  bool key(string_t& name) {
    checkDepth();
    name = checkedText(std::move(name));
    Frame& frame = frames_.back();
    const auto [member, added] = frame.value->get_ref<Json::object_t&>().try_emplace(name);
    if (added)
      budget_.take(kMemberBytes + textBytes(member->first));
    else if (frame.place == Place::Model && judgedKey(name))
      refuse([&] { return frame.where + name + " appears twice in one model"; });
    slot_ = &member->second;
    frame.key = std::move(name);
    return true;
  }

  bool end_object() {
    Frame& frame = frames_.back();
    // The config of a model whose list came first: the list is checked now.
    if (frame.place == Place::Config) checkList(frames_[frames_.size() - 2]);
    if (frame.list) {
      checkList(frame);
      gather(frame);
    }
    frames_.pop_back();
    return true;
  }

  bool start_array(std::size_t) {
    if (inList_) notANumber(Json::array());
    // A list too deep for its values takes the plain way to its refusal.
    if (!frames_.empty() && frames_.back().place == Place::Model && frames_.back().key == "weights" &&
        frames_.size() < static_cast<std::size_t>(kMaxJsonDepth)) {
      startList(frames_.back());
      return true;
    }
    open(Json::array(), placeOfArray());
    return true;
  }

  bool end_array() {
    if (inList_) {
      inList_ = false;
      endList(*frames_.back().list);
      return true;
    }
    frames_.pop_back();
    return true;
  }

  // The parser's reason, with what it read (all of a 60 MB text cut by a bad
  // escape, say) quoted as far as any reason quotes the file. A number too
  // large for a double comes here too, as the library's out_of_range.
  template <class Exception>
  bool parse_error(std::size_t, const std::string& lastRead, const Exception& error) {
    const std::string_view reason = error.what();
    const std::size_t at = lastRead.empty() ? std::string_view::npos : reason.find(lastRead);
    if (at == std::string_view::npos) throw std::runtime_error("Error parsing JSON: " + quotedText(reason));
    throw std::runtime_error("Error parsing JSON: " + std::string(reason.substr(0, at)) + quotedText(lastRead) +
                             std::string(reason.substr(at + lastRead.size())));
  }

private:
  enum class Place { Other, Model, Config, Submodels, Submodel };

  // The keys a model's weight list is judged by, and the list: the
  // document would keep the last of each, while the checks as the file
  // streams by saw the first, and a check for each of many repeats read the
  // file again and again.
  static bool judgedKey(const string_t& name) {
    return name == "weights" || name == "config" || name == "architecture";
  }

  // The parser gives well-formed UTF-8 but for the NUL a "\u0000" escape
  // decodes to, which would end a reason that quotes it.
  static string_t checkedText(string_t text) {
    if (!zr::isCheckedUtf8(text)) text = zr::checkedUtf8(text);
    return text;
  }

  struct Frame {
    Frame(Place place, int depth, std::string where) : place(place), depth(depth), where(std::move(where)) {}

    Json* value = nullptr;
    Place place;
    int depth;                       // condition models above (a model or its config)
    std::string where;               // a model's place in the document, as the layout names it
    std::string key;                 // an object's latest key
    std::optional<WeightList> list;  // a model's, until the model ends
  };

  void checkDepth() const {
    if (frames_.size() > static_cast<std::size_t>(kMaxJsonDepth))
      throw std::runtime_error("JSON nested deeper than 256 levels");
  }

  // Where a value goes: the top, the end of an array, an object's key.
  Json* place(Json value) {
    if (frames_.empty()) {
      budget_.take(ownBytes(value));
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *frames_.back().value;
    if (parent.is_array()) {
      budget_.take(kElementBytes + ownBytes(value));
      parent.push_back(std::move(value));
      return &parent.back();
    }
    budget_.take(ownBytes(value));
    *slot_ = std::move(value);
    return slot_;
  }

  bool value(Json v) {
    if (inList_) notANumber(v);
    checkDepth();
    place(std::move(v));
    return true;
  }

  void open(Json empty, Frame frame) {
    if (inList_) notANumber(empty);
    checkDepth();
    frame.value = place(std::move(empty));
    frames_.push_back(std::move(frame));
  }

  Frame placeOfObject() const {
    if (frames_.empty()) return {Place::Model, 0, ""};
    const Frame& parent = frames_.back();
    if (parent.place == Place::Model && parent.key == "config") return {Place::Config, parent.depth, parent.where};
    if (parent.place == Place::Config && parent.key == "condition_dsp")
      return {Place::Model, parent.depth + 1, parent.where + "config.condition_dsp."};
    if (parent.place == Place::Submodels)
      return {Place::Submodel, 0, "config.submodels[" + std::to_string(parent.value->size()) + "].model."};
    if (parent.place == Place::Submodel && parent.key == "model") return {Place::Model, 0, parent.where};
    return {Place::Other, 0, ""};
  }

  Frame placeOfArray() const {
    // Only the top-level container's submodels are models.
    if (frames_.size() == 2 && frames_.back().place == Place::Config && frames_.back().key == "submodels" &&
        isContainer(root_))
      return {Place::Submodels, 0, ""};
    return {Place::Other, 0, ""};
  }

  void startList(Frame& model) {
    WeightList& list = model.list.emplace();
    list.where = model.where;
    list.expected = ownWeightCount(*model.value, model.depth);
    list.slot = slot_;
    inList_ = true;
  }

  // A file near the cap holds tens of millions of weights: each is one
  // store through the cursor, the rest is done a block at a time.
  bool weight(float w) {
    if (next_ == end_) nextBlock(*frames_.back().list);
    std::memcpy(next_, &w, sizeof w);
    next_ += sizeof w;
    return true;
  }

  void nextBlock(WeightList& list) {
    if (!list.blocks.empty()) list.count += static_cast<std::int64_t>(list.blocks.back().size() / sizeof(float));
    if (list.expected && list.count == *list.expected) refuseWeightCount(list.where, *list.expected, std::nullopt);
    std::int64_t room = std::clamp(list.count, kFirstBlock, kLargestBlock);
    if (list.expected) {
      // Never past the expected count, so that a whole list fills its
      // blocks; the whole list in one where the budget allows, so that a
      // list as long as its model goes into the document without a copy.
      const std::int64_t rest = *list.expected - list.count;
      const bool whole = list.blocks.empty() && budget_.reserveAhead(static_cast<std::uint64_t>(rest) * sizeof(float));
      room = whole ? rest : std::min(room, rest);
    }
    const auto bytes = static_cast<std::uint64_t>(room) * sizeof(float);
    budget_.take(bytes);
    list.bytes += bytes;
    std::vector<std::uint8_t>& block = list.blocks.emplace_back(static_cast<std::size_t>(bytes));
    next_ = block.data();
    end_ = next_ + block.size();
  }

  // Counts the last block's weights and lets the room left in it go: a list
  // that waits for its config keeps only its weights.
  void endList(WeightList& list) {
    if (!list.blocks.empty()) {
      std::vector<std::uint8_t>& last = list.blocks.back();
      const std::size_t room = last.capacity();
      last.resize(static_cast<std::size_t>(next_ - last.data()));
      last.shrink_to_fit();
      list.count += static_cast<std::int64_t>(last.size() / sizeof(float));
      const std::uint64_t spare = room - last.capacity();
      budget_.give(spare);
      list.bytes -= spare;
    }
    next_ = end_ = nullptr;
  }

  // Refuses a list longer than its model once the model's architecture and
  // config are read (a list after them was checked as it came).
  void checkList(const Frame& model) const {
    if (!model.list || model.list->expected) return;
    const std::optional<std::int64_t> expected = ownWeightCount(*model.value, model.depth);
    if (expected && model.list->count > *expected) refuseWeightCount(model.list->where, *expected, std::nullopt);
  }

  // Puts the list into its model's "weights" as one float32 value: its one
  // block as it is, else the blocks copied, each let go once it is copied.
  void gather(Frame& model) {
    WeightList& list = *model.list;
    std::vector<std::uint8_t> bytes;
    if (list.blocks.size() == 1) {
      bytes = std::move(list.blocks.front());
    } else {
      bytes.reserve(static_cast<std::size_t>(list.count) * sizeof(float));
      for (std::vector<std::uint8_t>& block : list.blocks) {
        bytes.insert(bytes.end(), block.begin(), block.end());
        std::vector<std::uint8_t>().swap(block);
      }
    }
    budget_.give(list.bytes);
    *list.slot = Json::binary(std::move(bytes), kWeightsSubtype);
    budget_.take(ownBytes(*list.slot));
    model.list.reset();
  }

  // Refuses with the error the weight's conversion gives.
  [[noreturn]] void notANumber(const Json& value) const {
    try {
      static_cast<void>(value.get<float>());
    } catch (const Json::exception& e) {
      throw std::runtime_error(frames_.back().list->where + "weights: " + e.what());
    }
    throw std::logic_error("a weight that is not a number converted");
  }

  MemoryBudget budget_;
  Json root_;
  std::vector<Frame> frames_;
  Json* slot_ = nullptr;          // the value of the innermost object's latest key
  bool inList_ = false;           // reading the innermost model's weight list
  std::uint8_t* next_ = nullptr;  // the list's next weight in its last block
  std::uint8_t* end_ = nullptr;   // that block's end
};

template <class Parse>
Json build(std::uint64_t inputBytes, const Parse& parse) {
  DocumentBuilder builder(inputBytes);
  parse(builder);
  return builder.take();
}

}  // namespace

Json buildDocument(std::istream& input, std::uint64_t inputBytes) {
  return build(inputBytes, [&input](DocumentBuilder& builder) { Json::sax_parse(input, &builder); });
}

Json buildDocument(std::string_view text) {
  return build(text.size(), [text](DocumentBuilder& builder) { Json::sax_parse(text.begin(), text.end(), &builder); });
}

}  // namespace nam
