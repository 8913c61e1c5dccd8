#include "audio/nam/NamModelFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "audio/nam/NamModelLayout.h"

namespace nam {

namespace {

std::filesystem::path pathFromUtf8(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// A file's bytes a chunk at a time, for the parser: at most
// kMaxModelFileBytes + 1 of them (a device or pipe that never ends).
class FileChunks {
public:
  FileChunks(std::ifstream& file, const std::string& path) : file_(file), path_(path), buffer_(kChunk) {}

  // Whether a byte is at hand; reads the next chunk when needed.
  bool more() { return at_ < size_ || refill(); }
  const char& current() const { return buffer_[at_]; }
  void advance() { ++at_; }

  // An input iterator for the parser; the default one is the end.
  class Iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(FileChunks& chunks) : chunks_(&chunks) {}
    reference operator*() const { return chunks_->current(); }
    Iterator& operator++() {
      chunks_->advance();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      chunks_->advance();
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.atEnd() == b.atEnd(); }

  private:
    bool atEnd() const { return chunks_ == nullptr || !chunks_->more(); }
    FileChunks* chunks_ = nullptr;
  };

private:
  static constexpr std::size_t kChunk = 1 << 16;

  bool refill() {
    if (!file_) return false;
    file_.read(buffer_.data(), kChunk);
    if (file_.bad()) throw std::runtime_error("cannot read " + path_);
    at_ = 0;
    size_ = static_cast<std::size_t>(file_.gcount());
    total_ += size_;
    if (total_ > kMaxModelFileBytes) throw std::runtime_error(path_ + " is larger than 64 MiB");
    return size_ > 0;
  }

  std::ifstream& file_;
  const std::string& path_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  std::uint64_t total_ = 0;
};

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

template <class Input>
Json parseDocument(Input first, Input last, std::uint64_t inputBytes) {
  DocumentBuilder builder(inputBytes);
  try {
    Json::sax_parse(first, last, &builder);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(std::string("Error parsing JSON: ") + e.what());
  }
  return builder.take();
}

}  // namespace

Json parseModelDocument(std::string_view text) { return parseDocument(text.begin(), text.end(), text.size()); }

Json readModelDocument(const std::string& path) {
  const std::filesystem::path fsPath = pathFromUtf8(path);
  std::ifstream file(fsPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  // A large file is refused before it is read; the reading stops at the cap
  // where the size is not known.
  std::error_code error;
  std::uint64_t size = 0;
  if (std::filesystem::is_regular_file(fsPath, error)) size = std::filesystem::file_size(fsPath, error);
  if (error) size = 0;
  if (size > kMaxModelFileBytes) throw std::runtime_error(path + " is larger than 64 MiB");
  FileChunks chunks(file, path);
  return parseDocument(FileChunks::Iterator(chunks), FileChunks::Iterator(), size);
}

ModelVersion parseVersion(const std::string& text) {
  ModelVersion version;
  // sscanf stops at the first part it cannot read; the parts after it stay 0.
  std::sscanf(text.c_str(), "%d.%d.%d", &version.major, &version.minor, &version.patch);
  return version;
}

bool isContainer(const Json& document) {
  return document.is_object() && document.contains("architecture") &&
         document.at("architecture") == "SlimmableContainer";
}

namespace {

// A submodel without a version, metadata or sample rate of its own has the
// container's.
void fillContainerKeys(const Json& container, Json& model) {
  if (!model.is_object()) return;
  for (const char* key : {"version", "metadata", "sample_rate"}) {
    if (container.contains(key) && !model.contains(key)) model[key] = container.at(key);
  }
}

}  // namespace

std::size_t submodelIndex(const Json& container, double slim) {
  if (!container.contains("config")) throw std::runtime_error("SlimmableContainer: missing 'config'");
  const Json& config = container.at("config");
  if (!config.is_object() || !config.contains("submodels") || !config.at("submodels").is_array() ||
      config.at("submodels").empty())
    throw std::runtime_error("SlimmableContainer: 'submodels' must be a non-empty array");
  const Json& submodels = config.at("submodels");

  auto member = [](const Json& submodel, std::size_t index, const char* key) -> const Json& {
    if (!submodel.is_object() || !submodel.contains(key))
      throw std::runtime_error("SlimmableContainer: submodel " + std::to_string(index) + " has no '" + key + "'");
    return submodel.at(key);
  };

  // Every submodel is checked, whichever is chosen.
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < submodels.size(); ++i) {
    const double maxValue = member(submodels[i], i, "max_value").get<double>();
    member(submodels[i], i, "model");
    if (maxValue > slim && !chosen) chosen = i;
  }
  return chosen.value_or(submodels.size() - 1);
}

SubmodelChoice chooseSubmodel(const Json& container, double slim) {
  SubmodelChoice choice;
  choice.index = submodelIndex(container, slim);
  const Json& submodel = container.at("config").at("submodels").at(choice.index);
  choice.maxValue = submodel.at("max_value").get<double>();
  choice.model = submodel.at("model");
  fillContainerKeys(container, choice.model);
  return choice;
}

Json submodelWithoutWeights(const Json& container, std::size_t index) {
  const Json& model = container.at("config").at("submodels").at(index).at("model");
  if (!model.is_object()) return model;
  Json keys = Json::object();
  for (const auto& [key, value] : model.items()) {
    if (key != "weights") keys[key] = value;
  }
  fillContainerKeys(container, keys);
  return keys;
}

const std::vector<std::uint8_t>* heldWeightBytes(const Json& model) {
  if (!model.is_object() || !model.contains("weights")) return nullptr;
  const Json& weights = model.at("weights");
  return weights.is_binary() ? &weights.get_binary() : nullptr;
}

void appendWeights(const Json& model, std::vector<float>& out, std::size_t most) {
  if (const std::vector<std::uint8_t>* held = heldWeightBytes(model)) {
    const std::size_t count = std::min(held->size() / sizeof(float), most);
    if (count == 0) return;
    const std::size_t at = out.size();
    out.resize(at + count);
    std::memcpy(out.data() + at, held->data(), count * sizeof(float));
    return;
  }
  if (!model.contains("weights")) return;
  const Json& weights = model.at("weights");
  out.reserve(out.size() + std::min(weights.size(), most));
  for (const Json& weight : weights) {
    if (most-- == 0) return;
    out.push_back(weight.get<float>());
  }
}

void refuseWeightCount(const std::string& where, std::int64_t expected, std::optional<std::int64_t> found) {
  throw std::runtime_error(where + "expected " + std::to_string(expected) + " weights, found " +
                           (found ? std::to_string(*found) : std::string("more")));
}

void checkConditionDepth(int depth) {
  if (depth > kMaxConditionDepth)
    throw std::runtime_error("condition_dsp nested deeper than " + std::to_string(kMaxConditionDepth) + " levels");
}

}  // namespace nam
