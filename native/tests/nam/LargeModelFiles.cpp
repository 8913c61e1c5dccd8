#include "LargeModelFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace nam::test {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// Room for the model's keys besides its weights.
constexpr std::uint64_t kKeyRoom = 4096;
constexpr std::int64_t kChannels = 256;

std::int64_t weightsPerLayer(int kernel) {
  constexpr std::int64_t c = kChannels;
  return c * c * kernel + c + c + c * c + c;
}

}  // namespace

std::uint64_t writeModelWithWeights(const std::filesystem::path& file, const Json& model, std::int64_t count,
                                    const std::function<void(std::int64_t, std::string&)>& weight, WeightsAt at) {
  Json keys = model;
  keys.erase("weights");
  const std::string others = keys.dump().substr(1);  // the keys and the closing brace
  std::string text;
  std::string end;
  if (at == WeightsAt::First) {
    text = "{\"weights\":[";
    end = keys.empty() ? "]}" : "]," + others;
  } else {
    text = "{" + others;
    text.pop_back();
    text += keys.empty() ? "\"weights\":[" : ",\"weights\":[";
    end = "]}";
  }
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    weight(i, text);
    if (text.size() >= kFlushBytes) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  text += end;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return std::filesystem::file_size(file);
}

std::uint64_t writeOverlongWeightList(const std::filesystem::path& file, std::uint64_t bytes, WeightsAt at) {
  const auto count = static_cast<std::int64_t>((bytes - kKeyRoom) / 2);
  return writeModelWithWeights(
      file, readModelDocument(std::string(ZR_NAM_FIXTURES) + "/wavenet.nam"), count,
      [](std::int64_t i, std::string& text) { text += static_cast<char>('0' + i % 10); }, at);
}

Json largeWaveNet(int layers, int kernel) {
  Json dilations = Json::array();
  for (int i = 0; i < layers; ++i) dilations.push_back(1 << (i % 10));
  const Json array = {{"input_size", 1},       {"condition_size", 1},   {"head_size", 1},
                      {"channels", kChannels}, {"kernel_size", kernel}, {"dilations", dilations},
                      {"activation", "Tanh"},  {"gated", false},        {"head_bias", true}};
  return {{"version", "0.5.4"},
          {"architecture", "WaveNet"},
          {"config", {{"layers", {array}}, {"head", nullptr}, {"head_scale", 0.02}}},
          {"sample_rate", 48000}};
}

std::uint64_t writeLargeWaveNet(const std::filesystem::path& file, std::uint64_t bytes, int kernel, bool shortWeights,
                                WeightsAt at) {
  // One weight a line, 8 spaces in, at most 20 characters ("-0." and 17
  // digits) and its comma.
  const std::int64_t bytesPerWeight = shortWeights ? 2 : 31;
  const auto layers = static_cast<int>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(bytes - kKeyRoom) / (bytesPerWeight * weightsPerLayer(kernel)), 1, 64));
  const Json model = largeWaveNet(layers, kernel);
  // The head scale, the rechannel, the layers, the head with its bias.
  const std::int64_t count = 1 + kChannels + layers * weightsPerLayer(kernel) + kChannels + 1;
  std::uint64_t state = 1;
  return writeModelWithWeights(file, model, count, [&](std::int64_t i, std::string& text) {
    if (shortWeights) {
      text += static_cast<char>('0' + i % 10);
      return;
    }
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // A magnitude from 0.1 to 1, so that 17 significant digits take 19 characters.
    const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    const double value = (0.1 + 0.9 * unit) * ((state >> 10) & 1 ? -1.0 : 1.0);
    char number[48];
    std::snprintf(number, sizeof number, "\n        %.17g", static_cast<double>(static_cast<float>(value)));
    text += number;
  }, at);
}

}  // namespace nam::test
