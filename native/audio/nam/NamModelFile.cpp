/*
 * Reads ".nam" documents and supplies the helpers the model readers share. A streambuf feeds the
 * file to the document builder in 64 KiB chunks and stops at the size cap. A thread-local flag,
 * set and restored by QuietRefusals, decides whether refuse() builds a message. Bounded quoting
 * keeps JSON text short enough for error messages. The rest parses versions, picks a submodel from
 * a SlimmableContainer, and copies weights out, either from float32 binary or from JSON numbers.
 */
#include "audio/nam/NamModelFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <utility>
#include <vector>

#include "audio/nam/NamDocumentBuilder.h"

namespace nam {

namespace {

std::filesystem::path pathFromUtf8(const std::string& path) {
  // Building the path from a u8string reads the bytes as UTF-8 whatever the locale.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// A file's bytes for the parser, 64 KiB at a time: at most
// kMaxModelFileBytes + 1 of them (a device or pipe that never ends). The
// parser takes them a byte at a time from the buffer, without a call.
class FileChunks : public std::streambuf {
public:
  // Keeps references to the file and the path, which are locals that outlive it inside
  // readModelDocument.
  FileChunks(std::ifstream& file, const std::string& path) : file_(file), path_(path), buffer_(kChunk) {}

protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // A short read sets the stream's failbit, so the call after the last partial chunk returns end
    // of file.
    if (!file_) return traits_type::eof();
    file_.read(buffer_.data(), kChunk);
    if (file_.bad()) throw std::runtime_error("cannot read " + path_);
    const auto size = static_cast<std::size_t>(file_.gcount());
    // The total is counted before the check, so exactly kMaxModelFileBytes is allowed and one more
    // byte throws. This cap also covers sources whose size could not be known in advance.
    total_ += size;
    if (total_ > kMaxModelFileBytes) throw std::runtime_error(path_ + " is larger than 64 MiB");
    if (size == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + size);
    return traits_type::to_int_type(*gptr());
  }

private:
  static constexpr std::size_t kChunk = 1 << 16;

  std::ifstream& file_;
  const std::string& path_;
  std::vector<char> buffer_;
  std::uint64_t total_ = 0;
};

}  // namespace

Json parseModelDocument(std::string_view text) { return buildDocument(text); }

Json readModelDocument(const std::string& path) {
  const std::filesystem::path fsPath = pathFromUtf8(path);
  std::ifstream file(fsPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  // A large file is refused before it is read; the reading stops at the cap
  // where the size is not known.
  std::error_code error;
  std::uint64_t size = 0;
  // Devices, pipes and failed queries leave size at 0, so only FileChunks' running count caps
  // them.
  if (std::filesystem::is_regular_file(fsPath, error)) size = std::filesystem::file_size(fsPath, error);
  if (error) size = 0;
  if (size > kMaxModelFileBytes) throw std::runtime_error(path + " is larger than 64 MiB");
  FileChunks chunks(file, path);
  std::istream input(&chunks);
  return buildDocument(input, size);
}

namespace {

// Per thread, so quiet readings on one thread never silence refusals on another.
thread_local bool quietRefusals = false;

}  // namespace

// Saves the value it replaces and restores it in the destructor, so nested guards leave the outer
// state intact.
QuietRefusals::QuietRefusals() : outer_(quietRefusals) { quietRefusals = true; }

QuietRefusals::~QuietRefusals() { quietRefusals = outer_; }

bool QuietRefusals::active() noexcept { return quietRefusals; }

namespace {

constexpr std::string_view kEllipsis = "...";

// The length of `text`'s first `most` bytes or less, backed off to where a
// character starts (a UTF-8 continuation byte is 10xxxxxx).
std::size_t cutAt(std::string_view text, std::size_t most) {
  if (text.size() <= most) return text.size();
  // Example: the bytes 61 C3 A9 with most = 2 hit A9, a continuation byte, so the cut backs off to
  // 1 and the two-byte character is not split.
  std::size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// Appends `value`'s JSON text to `out` until `out` is longer than `limit`;
// false once it is.
bool appendJson(const Json& value, std::string& out, std::size_t limit) {
  if (out.size() > limit) return false;
  switch (value.type()) {
    case Json::value_t::string: {
      const auto& text = value.get_ref<const Json::string_t&>();
      // Cuts the string to the room left plus one byte. The quotes dump() adds then push an
      // over-long string past the limit, which ends the walk.
      out += Json(text.substr(0, cutAt(text, limit + 1 - out.size()))).dump();
      break;
    }
    case Json::value_t::array:
      out += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) out += ',';
        if (!appendJson(value[i], out, limit)) return false;
      }
      out += ']';
      break;
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        // Keys are cut and quoted the same way string values are.
        if (!appendJson(Json(key.substr(0, cutAt(key, limit + 1 - out.size()))), out, limit))
          return false;
        out += ':';
        if (!appendJson(item, out, limit)) return false;
      }
      out += '}';
      break;
    }
    case Json::value_t::binary:
      // Float32 weight lists are never written byte by byte, however long.
      out += "[...]";
      break;
    default:
      out += value.dump();
      break;
  }
  return out.size() <= limit;
}

}  // namespace

std::string quotedText(std::string_view text) {
  const std::size_t cut = cutAt(text, kMaxQuotedBytes);
  std::string quoted(text.substr(0, cut));
  if (cut < text.size()) quoted += kEllipsis;
  return quoted;
}

std::string quotedJson(const Json& value) {
  std::string out;
  if (appendJson(value, out, kMaxQuotedBytes)) return out;
  // On overflow the text is cut back to the limit at a character start and marked with an
  // ellipsis.
  out.resize(cutAt(out, kMaxQuotedBytes));
  return out += kEllipsis;
}

ModelVersion parseVersion(const std::string& text) {
  ModelVersion version;
  // sscanf stops at the first part it cannot read; the parts after it stay 0.
  std::sscanf(text.c_str(), "%d.%d.%d", &version.major, &version.minor, &version.patch);
  return version;
}

bool isContainer(const Json& document) {
  // A non-string "architecture" never equals the name, so it counts as not a container.
  return document.is_object() && document.contains("architecture") &&
         document.at("architecture") == "SlimmableContainer";
}

namespace {

// A submodel without a version, metadata or sample rate of its own has the
// container's, which it takes from the container.
void moveContainerKeys(Json& container, Json& model) {
  if (!model.is_object()) return;
  for (const char* key : {"version", "metadata", "sample_rate"}) {
    // Moves rather than copies; chooseSubmodel passes its own by-value copy of the container, so
    // the caller's document is untouched.
    if (container.contains(key) && !model.contains(key)) model[key] = std::move(container.at(key));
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
  // Example: max_values 0.25, 0.5 and 1.0. A slim of 0.5 picks index 2 because the test is
  // strictly greater. A slim of 1.0 finds none greater and also falls back to the last index, 2.
  for (std::size_t i = 0; i < submodels.size(); ++i) {
    const Json& maxValue = member(submodels[i], i, "max_value");
    if (!maxValue.is_number())
      throw std::runtime_error("SlimmableContainer: submodel " + std::to_string(i) + "'s 'max_value' must be a number");
    member(submodels[i], i, "model");
    if (maxValue.get<double>() > slim && !chosen) chosen = i;
  }
  return chosen.value_or(submodels.size() - 1);
}

// Taking the container by value lets a caller that moves it in avoid copying the weights.
SubmodelChoice chooseSubmodel(Json container, double slim) {
  SubmodelChoice choice;
  choice.index = submodelIndex(container, slim);
  Json& submodel = container.at("config").at("submodels").at(choice.index);
  choice.maxValue = submodel.at("max_value").get<double>();
  // submodelIndex has already checked that this member exists, so at() cannot throw here.
  choice.model = std::move(submodel.at("model"));
  moveContainerKeys(container, choice.model);
  return choice;
}

const std::vector<std::uint8_t>* heldWeightBytes(const Json& model) {
  if (!model.is_object() || !model.contains("weights")) return nullptr;
  const Json& weights = model.at("weights");
  return weights.is_binary() ? &weights.get_binary() : nullptr;
}

void appendWeights(const Json& model, std::vector<float>& out, std::size_t most) {
  if (const std::vector<std::uint8_t>* held = heldWeightBytes(model)) {
    // Trailing bytes that do not make a whole float are ignored, and `most` caps the count before
    // the copy.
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
    // The check comes before the push, so exactly `most` weights at most are appended. A
    // non-number throws from get<float>() at that point.
    if (most-- == 0) return;
    out.push_back(weight.get<float>());
  }
}

void refuseWeightCount(const std::string& where, std::int64_t expected, std::optional<std::int64_t> found) {
  // The message is built inside the lambda, so a quiet refusal never formats it.
  refuse([&] {
    return where + "expected " + std::to_string(expected) + " weights, found " +
           (found ? std::to_string(*found) : std::string("more"));
  });
}

void checkConditionDepth(int depth) {
  if (depth > kMaxConditionDepth)
    refuse([] { return "condition_dsp nested deeper than " + std::to_string(kMaxConditionDepth) + " levels"; });
}

}  // namespace nam
