#include "audio/nam/NamModelFile.h"

#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nam {

namespace {

std::filesystem::path pathFromUtf8(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Refuses a large file before reading it, and reads at most
// kMaxModelFileBytes + 1 bytes of anything else (a device or pipe that never
// ends).
std::string readBounded(const std::string& path) {
  const std::filesystem::path fsPath = pathFromUtf8(path);
  std::ifstream file(fsPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::error_code error;
  if (std::filesystem::is_regular_file(fsPath, error) && std::filesystem::file_size(fsPath, error) > kMaxModelFileBytes)
    throw std::runtime_error(path + " is larger than 64 MiB");
  std::string text;
  constexpr std::size_t kChunk = 1 << 16;
  while (file) {
    const std::size_t had = text.size();
    text.resize(had + kChunk);
    file.read(text.data() + had, kChunk);
    text.resize(had + static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxModelFileBytes) throw std::runtime_error(path + " is larger than 64 MiB");
  }
  if (file.bad()) throw std::runtime_error("cannot read " + path);
  return text;
}

}  // namespace

Json parseModelDocument(std::string_view text) {
  const Json::parser_callback_t bounded = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxJsonDepth) throw std::runtime_error("JSON nested deeper than 256 levels");
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), bounded);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(std::string("Error parsing JSON: ") + e.what());
  }
}

Json readModelDocument(const std::string& path) { return parseModelDocument(readBounded(path)); }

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

void appendWeights(const Json& model, std::vector<float>& out) {
  if (!model.contains("weights")) return;
  const Json& weights = model.at("weights");
  out.reserve(out.size() + weights.size());
  for (const Json& weight : weights) out.push_back(weight.get<float>());
}

void checkConditionDepth(int depth) {
  if (depth > kMaxConditionDepth)
    throw std::runtime_error("condition_dsp nested deeper than " + std::to_string(kMaxConditionDepth) + " levels");
}

}  // namespace nam
