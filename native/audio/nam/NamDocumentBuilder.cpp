#include "audio/nam/NamDocumentBuilder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audio/nam/NamModelLayout.h"

namespace nam {

namespace {

// A model's weight list while it is read.
struct WeightList {
  std::vector<std::uint8_t> bytes;  // float32
  std::int64_t count = 0;
  std::optional<std::int64_t> expected;
  std::string where;
};

// Builds the document from the parser's events as the JSON library's own
// builder does (a repeated key keeps its last value), but holds the weight
// lists of the models it reads as float32 and checks them as they come.
//
// The models are the top-level value, a "config.condition_dsp" of a model
// and, in a top-level "SlimmableContainer", each "config.submodels[i].model".
class DocumentBuilder {
public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // `inputBytes`: the input's size where it is known, else 0.
  explicit DocumentBuilder(std::uint64_t inputBytes) : inputBytes_(inputBytes) {}

  Json take() { return std::move(root_); }

  bool null() { return value(Json(nullptr)); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(number_integer_t v) { return weights_ ? weight(static_cast<float>(v)) : value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return weights_ ? weight(static_cast<float>(v)) : value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) {
    return weights_ ? weight(static_cast<float>(v)) : value(Json(v));
  }
  bool string(string_t& v) { return value(Json(std::move(v))); }
  bool binary(binary_t& v) { return value(Json(std::move(v))); }

  bool start_object(std::size_t) {
    open(Json::object(), placeOfObject());
    return true;
  }

  bool key(string_t& name) {
    checkDepth();
    Frame& frame = frames_.back();
    frame.key = name;
    slot_ = &(*frame.value)[name];
    return true;
  }

  bool end_object() {
    frames_.pop_back();
    return true;
  }

  bool start_array(std::size_t) {
    if (weights_) notANumber(Json::array());
    // A list too deep for its values takes the plain way to its refusal.
    if (!frames_.empty() && frames_.back().place == Place::Model && frames_.back().key == "weights" &&
        frames_.size() < static_cast<std::size_t>(kMaxJsonDepth)) {
      startWeights(frames_.back());
      return true;
    }
    open(Json::array(), placeOfArray());
    return true;
  }

  bool end_array() {
    if (weights_) {
      weights_->bytes.resize(static_cast<std::size_t>(weights_->count) * sizeof(float));
      *slot_ = Json::binary(std::move(weights_->bytes), kWeightsSubtype);
      weights_.reset();
      return true;
    }
    frames_.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

private:
  enum class Place { Other, Model, Config, Submodels, Submodel };

  struct Frame {
    Json* value;
    Place place;
    int depth;          // condition models above (a model or its config)
    std::string where;  // a model's place in the document, as the layout names it
    std::string key;    // an object's latest key
  };

  void checkDepth() const {
    if (frames_.size() > static_cast<std::size_t>(kMaxJsonDepth))
      throw std::runtime_error("JSON nested deeper than 256 levels");
  }

  // Where a value goes: the top, the end of an array, an object's key.
  Json* place(Json value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *frames_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  bool value(Json v) {
    if (weights_) notANumber(v);
    checkDepth();
    place(std::move(v));
    return true;
  }

  void open(Json empty, Frame frame) {
    if (weights_) notANumber(empty);
    checkDepth();
    frame.value = place(std::move(empty));
    frames_.push_back(std::move(frame));
  }

  Frame placeOfObject() const {
    if (frames_.empty()) return {nullptr, Place::Model, 0, "", ""};
    const Frame& parent = frames_.back();
    if (parent.place == Place::Model && parent.key == "config")
      return {nullptr, Place::Config, parent.depth, parent.where, ""};
    if (parent.place == Place::Config && parent.key == "condition_dsp")
      return {nullptr, Place::Model, parent.depth + 1, parent.where + "config.condition_dsp.", ""};
    if (parent.place == Place::Submodels)
      return {nullptr, Place::Submodel, 0, "config.submodels[" + std::to_string(parent.value->size()) + "].model.", ""};
    if (parent.place == Place::Submodel && parent.key == "model") return {nullptr, Place::Model, 0, parent.where, ""};
    return {nullptr, Place::Other, 0, "", ""};
  }

  Frame placeOfArray() const {
    // Only the top-level container's submodels are models.
    if (frames_.size() == 2 && frames_.back().place == Place::Config && frames_.back().key == "submodels" &&
        isContainer(root_))
      return {nullptr, Place::Submodels, 0, "", ""};
    return {nullptr, Place::Other, 0, "", ""};
  }

  void startWeights(const Frame& model) {
    weights_.emplace();
    weights_->where = model.where;
    weights_->expected = ownWeightCount(*model.value, model.depth);
    // Room for the whole list at once where its length is known, as much of
    // it as the input can hold (a weight and its comma take two bytes at
    // least): a small file may name a large model.
    if (weights_->expected)
      weights_->bytes.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(*weights_->expected), inputBytes_ / 2) * sizeof(float)));
  }

  bool weight(float w) {
    WeightList& list = *weights_;
    if (list.expected && list.count == *list.expected) refuseWeightCount(list.where, *list.expected, std::nullopt);
    // Grown with what the input holds where the length or the input's size
    // is unknown, never past the expected length; cut to size at the end.
    const std::size_t at = static_cast<std::size_t>(list.count) * sizeof w;
    if (at == list.bytes.size()) {
      std::size_t size = std::max<std::size_t>(2 * at, 4096);
      if (list.expected) size = std::min(size, static_cast<std::size_t>(*list.expected) * sizeof w);
      list.bytes.resize(size);
    }
    std::memcpy(list.bytes.data() + at, &w, sizeof w);
    ++list.count;
    return true;
  }

  // Refuses with the error the weight's conversion gives.
  [[noreturn]] void notANumber(const Json& value) const {
    try {
      static_cast<void>(value.get<float>());
    } catch (const Json::exception& e) {
      throw std::runtime_error(weights_->where + "weights: " + e.what());
    }
    throw std::logic_error("a weight that is not a number converted");
  }

  std::uint64_t inputBytes_;
  Json root_;
  std::vector<Frame> frames_;
  Json* slot_ = nullptr;  // the value of the innermost object's latest key
  std::optional<WeightList> weights_;
};

template <class Parse>
Json build(std::uint64_t inputBytes, const Parse& parse) {
  DocumentBuilder builder(inputBytes);
  try {
    parse(builder);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(std::string("Error parsing JSON: ") + e.what());
  }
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
