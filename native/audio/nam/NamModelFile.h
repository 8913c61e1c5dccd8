#pragma once
// Reading ".nam" model files, shared by the renderer and the ".namb" writer
// so that both take a file the same way: the document (bounded in size and
// nesting), its version, a slimmable container's choice of submodel and the
// weights as 32-bit floats.
//
// The reader streams the file through the JSON parser's SAX interface and
// builds the document itself (NamDocumentBuilder), except for the weight
// lists of the models it reads: each is held as float32 (a JSON binary value
// of subtype kWeightsSubtype, 4 bytes a weight instead of a JSON value's 16
// and its text) and checked against the count its model's "architecture"
// and "config" give (NamModelLayout's ownWeightCount): a list longer than
// its model is refused at its first extra weight where they came first (the
// order trainers write), else as soon as they are read; a value that is not
// a number where it stands. What the document keeps is bounded by twice the
// file's size and 1 MiB, whatever the file's shape.
//
// Thread safety: free functions without shared state; any thread.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nam {

using Json = nlohmann::json;

// A ".nam" file larger than this is refused, before it is read where its
// size is known, else once that much has been read.
inline constexpr std::uint64_t kMaxModelFileBytes = 64ull << 20;
// The subtype of a weight list read as float32 (native byte order).
inline constexpr std::uint8_t kWeightsSubtype = 0x46;
// Nesting of JSON values. The document's own structure is a few levels deep;
// the bound keeps the parser's and the copies' recursion off the stack's end.
inline constexpr int kMaxJsonDepth = 256;
// "condition_dsp" models inside "condition_dsp" models.
inline constexpr int kMaxConditionDepth = 4;
// The most of the file's text a reason quotes (a text, a value, what the
// JSON reader stopped at): a reason is thrown, logged and shown, and a file
// may hold a text of 60 MB.
inline constexpr std::size_t kMaxQuotedBytes = 200;

// Reads and parses a ".nam" file (UTF-8 path), its models' weight lists
// held as float32, every text in it valid UTF-8 (a NUL from a "\u0000"
// escape becomes U+FFFD). Throws std::runtime_error, and nothing else the
// JSON library throws: "cannot open <path>", "<path> is larger than 64
// MiB", "Error parsing JSON: <parser text>" (a number too large for a
// double included; what it read quoted as quotedText does), "JSON nested
// deeper than 256 levels", "<where><key> appears twice in one model" (a
// model's "architecture", "config" or "weights"), a weight list's refusals
// ("<where>expected N weights, found more", "<where>weights: <the JSON
// library's type error>"), and "JSON values need more memory than a file of
// its size may take (N bytes)".
Json readModelDocument(const std::string& path);

// Parses a document held in memory, with the same errors.
Json parseModelDocument(std::string_view text);

// What a reading throws for a refusal while refusals are quiet: a refusal
// that nobody reads, without its reason.
struct QuietRefusal : std::exception {
  const char* what() const noexcept override { return "refused"; }
};

// While one lives on a thread, the refusals of model readings there throw
// QuietRefusal and build no reason: the streaming reader checks a model up
// to three times as the file goes by, only to know whether its weights can
// be counted yet, and a reason may quote the file.
class QuietRefusals {
public:
  QuietRefusals();
  ~QuietRefusals();
  QuietRefusals(const QuietRefusals&) = delete;
  QuietRefusals& operator=(const QuietRefusals&) = delete;

  static bool active() noexcept;

private:
  bool outer_;
};

// Refuses a model: throws std::runtime_error(reason()), or QuietRefusal
// while refusals are quiet, `reason` never called.
template <class Reason>
[[noreturn]] void refuse(const Reason& reason) {
  if (QuietRefusals::active()) throw QuietRefusal();
  throw std::runtime_error(reason());
}

// `text` as a reason quotes it: its first kMaxQuotedBytes bytes (cut where a
// character starts), then "..." where there is more.
std::string quotedText(std::string_view text);
// A value as a reason quotes it: its JSON text up to kMaxQuotedBytes (a
// float32 weight list as "[...]"), then "..." where there is more; written
// only that far, however large the value.
std::string quotedJson(const Json& value);

struct ModelVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

// "%d.%d.%d": parts that are missing or unreadable are 0 ("0.5" is 0.5.0).
ModelVersion parseVersion(const std::string& text);

struct SubmodelChoice {
  std::size_t index = 0;
  double maxValue = 0.0;
  Json model;  // the submodel with the container's version, metadata and sample rate where it lacks them
};

// Whether the document is a "SlimmableContainer".
bool isContainer(const Json& document);

// The index of the submodel a "SlimmableContainer" gives for `slim`: the
// first whose "max_value" is greater than slim, else the last. Throws
// std::runtime_error when "config", "submodels" (a non-empty array), or any
// submodel's "max_value" (a number) or "model" is missing.
std::size_t submodelIndex(const Json& container, double slim);

// That submodel, with the container's version, metadata and sample rate
// where it lacks them. A container moved in gives up the submodel and those
// keys, its weights and metadata without a copy.
SubmodelChoice chooseSubmodel(Json container, double slim);

// Appends the model's own "weights" (none when the key is absent), each
// converted to float32, at most `most` of them; a value that is not a
// number fails with the JSON library's type error.
void appendWeights(const Json& model, std::vector<float>& out, std::size_t most = SIZE_MAX);

// The model's own weights as the reader holds them (float32 in the
// machine's byte order), or null when they are JSON values (a document
// built in memory) or absent.
const std::vector<std::uint8_t>* heldWeightBytes(const Json& model);

// "<where>expected N weights, found M", M "more" when the list is longer.
[[noreturn]] void refuseWeightCount(const std::string& where, std::int64_t expected, std::optional<std::int64_t> found);

// Throws unless `depth` (0 for the top-level model) is within
// kMaxConditionDepth.
void checkConditionDepth(int depth);

}  // namespace nam
