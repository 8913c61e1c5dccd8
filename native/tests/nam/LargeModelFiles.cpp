/*
 * Writes large .nam model texts for reading tests. Each writer builds the model's other keys as
 * JSON, then writeModelWithWeights streams the weight list to the file through a buffer flushed
 * each megabyte. The WaveNet writers size layers or channels from a byte budget with
 * weightsPerLayer and waveNetWeights. Their trainer-style weights come from a generator seeded
 * alike on each call, so a budget always writes the same file. repeatedKeysText and
 * longHistoryWaveNet build their documents in memory instead.
 */
#include "LargeModelFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "audio/nam/NamModelLayout.h"

namespace nam::test {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// Room for the model's keys besides its weights.
constexpr std::uint64_t kKeyRoom = 4096;
constexpr std::int64_t kChannels = 256;

// For c = 256 and kernel 64: 4,194,304 + 256 + 256 + 65,536 + 256 = 4,260,608 weights a layer.
std::int64_t weightsPerLayer(int kernel, std::int64_t c = kChannels) { return c * c * kernel + c + c + c * c + c; }

// The head scale, the rechannel, the layers, the head with its bias.
std::int64_t waveNetWeights(std::int64_t channels, int layers, int kernel) {
  // One layer of kernel 64 at 256 channels: 1 + 256 + 4,260,608 + 256 + 1 = 4,261,122.
  return 1 + channels + layers * weightsPerLayer(kernel, channels) + channels + 1;
}

// One weight a line, 8 spaces in, at most 20 characters ("-0." and 17
// digits) and its comma.
constexpr std::int64_t kTrainerWeightBytes = 31;

Json waveNetOf(int channels, int layers, int kernel) {
  Json dilations = Json::array();
  for (int i = 0; i < layers; ++i) dilations.push_back(1 << (i % 10));
  const Json array = {{"input_size", 1},      {"condition_size", 1},   {"head_size", 1},
                      {"channels", channels}, {"kernel_size", kernel}, {"dilations", dilations},
                      {"activation", "Tanh"}, {"gated", false},        {"head_bias", true}};
  return {{"version", "0.5.4"},
          {"architecture", "WaveNet"},
          {"config", {{"layers", {array}}, {"head", nullptr}, {"head_scale", 0.02}}},
          {"sample_rate", 48000}};
}

// Weight i's text as a trainer writes it: a magnitude from 0.1 to 1, so
// that 17 significant digits take 19 characters.
void appendTrainerWeight(std::uint64_t& state, std::string& text) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  // The top 53 bits of the state give the magnitude, and bit 10 gives the sign.
  const double value = (0.1 + 0.9 * unit) * ((state >> 10) & 1 ? -1.0 : 1.0);
  char number[48];
  // The value is rounded to float first, so each text is a float32's value in 17 significant
  // digits, on its own line.
  std::snprintf(number, sizeof number, "\n        %.17g", static_cast<double>(static_cast<float>(value)));
  text += number;
}

}  // namespace

std::uint64_t writeModelWithWeights(const std::filesystem::path& file, const Json& model, std::int64_t count,
                                    const std::function<void(std::int64_t, std::string&)>& weight, WeightsAt at) {
  Json keys = model;
  keys.erase("weights");
  const std::string others = keys.dump().substr(1);  // the keys and the closing brace
  std::string text;
  std::string end;
  // With the weights first, the other keys follow the list's "]," and carry the object's closing
  // brace.
  if (at == WeightsAt::First) {
    text = "{\"weights\":[";
    end = keys.empty() ? "]}" : "]," + others;
  } else {
    text = "{" + others;
    // Drops the closing brace so the weight list can be added as the last key.
    text.pop_back();
    text += keys.empty() ? "\"weights\":[" : ",\"weights\":[";
    end = "]}";
  }
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < count; ++i) {
    // A comma goes before every weight but the first. The buffer goes to the file each time it
    // reaches kFlushBytes, so memory stays near 1 MiB whatever count is.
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
  // A failed write shows in the stream's state after close, and is thrown then.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return std::filesystem::file_size(file);
}

std::uint64_t writeOverlongWeightList(const std::filesystem::path& file, std::uint64_t bytes, WeightsAt at) {
  // Each one-digit weight and its comma take 2 bytes, so 4 MiB gives (4,194,304 − 4,096) / 2 =
  // 2,095,104 weights.
  const auto count = static_cast<std::int64_t>((bytes - kKeyRoom) / 2);
  return writeModelWithWeights(
      file, readModelDocument(std::string(ZR_NAM_FIXTURES) + "/wavenet.nam"), count,
      [](std::int64_t i, std::string& text) { text += static_cast<char>('0' + i % 10); }, at);
}

Json largeWaveNet(int layers, int kernel) { return waveNetOf(kChannels, layers, kernel); }

std::uint64_t writeLargeWaveNet(const std::filesystem::path& file, std::uint64_t bytes, int kernel, bool shortWeights,
                                WeightsAt at) {
  const std::int64_t bytesPerWeight = shortWeights ? 2 : kTrainerWeightBytes;
  // One-digit weights of 64 MiB at kernel 64 give 67,104,768 / (2 × 4,260,608) = 7 layers. One
  // layer is written even where it does not fit, so such a file passes bytes.
  const auto layers = static_cast<int>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(bytes - kKeyRoom) / (bytesPerWeight * weightsPerLayer(kernel)), 1, 64));
  std::uint64_t state = 1;
  return writeModelWithWeights(file, largeWaveNet(layers, kernel), waveNetWeights(kChannels, layers, kernel),
                               [&](std::int64_t i, std::string& text) {
                                 if (shortWeights)
                                   text += static_cast<char>('0' + i % 10);
                                 else
                                   appendTrainerWeight(state, text);
                               },
                               at);
}

std::uint64_t writeValidWaveNet(const std::filesystem::path& file, std::uint64_t bytes) {
  constexpr int kKernel = 3;
  // min turns a budget below kKeyRoom into 0 weights instead of a wrapped count.
  const std::int64_t most = static_cast<std::int64_t>(bytes - std::min(bytes, kKeyRoom)) / kTrainerWeightBytes;
  int channels = 1, layers = 1;
  // Tries 1, 2, 4 … 256 channels, each with the most layers left after its 2c + 2 weights outside
  // the layers, and keeps the largest total that fits. For 1,000 weights: 1 channel gives 452, 2
  // give 996, 4 give 13 layers and 998, 8 give 858, and 16 do not fit; so it picks 4 channels, 13
  // layers.
  for (int c = 1; c <= kChannels; c *= 2) {
    const auto fit = static_cast<int>(
        std::clamp<std::int64_t>((most - 2 * c - 2) / weightsPerLayer(kKernel, c), 1, 64));
    const std::int64_t count = waveNetWeights(c, fit, kKernel);
    if (count <= most && count > waveNetWeights(channels, layers, kKernel)) {
      channels = c;
      layers = fit;
    }
  }
  std::uint64_t state = 1;
  writeModelWithWeights(file, waveNetOf(channels, layers, kKernel), waveNetWeights(channels, layers, kKernel),
                        [&](std::int64_t, std::string& text) { appendTrainerWeight(state, text); });
  const std::uint64_t written = std::filesystem::file_size(file);
  // Spaces added in 64 KiB pieces after the closing brace bring the file to exactly bytes; a file
  // already that large is left as it is.
  if (written < bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::string spaces(1 << 16, ' ');
    for (std::uint64_t left = bytes - written; left > 0;) {
      const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, spaces.size()));
      out.write(spaces.data(), n);
      left -= static_cast<std::uint64_t>(n);
    }
  }
  return std::filesystem::file_size(file);
}

std::string repeatedKeysText(RepeatedKeys shape, std::uint64_t bytes) {
  const std::string half(bytes / 2, 'x');
  std::string text;
  std::string repeat = R"(,"weights":[])";
  switch (shape) {
    case RepeatedKeys::WeightsAfterALongArchitecture:
      text = R"({"version":"0.5.4","architecture":")" + half + R"(","config":{})";
      break;
    case RepeatedKeys::WeightsAfterALongTextInTheConfig: {
      Json model = readModelDocument(std::string(ZR_NAM_FIXTURES) + "/wavenet.nam");
      model.erase("weights");
      model["config"]["in_channels"] = half;
      text = model.dump();
      // Removes the closing brace so the repeated keys land in the model's own object.
      text.pop_back();
      break;
    }
    case RepeatedKeys::ConfigsAfterTheWeights:
      text = R"({"weights":[],"version":"0.5.4","architecture":")" + half + R"(")";
      repeat = R"(,"config":{})";
      break;
  }
  while (text.size() + repeat.size() + 1 <= bytes) text += repeat;
  return text + "}";
}

Json longHistoryWaveNet(bool film, int conditions, int depth) {
  Json array = {{"input_size", 1},
                {"condition_size", 1},
                {"head_size", 1},
                {"channels", 256},
                {"kernel_size", 2},
                {"dilations", {262142}},
                {"activation", "Tanh"},
                {"head_bias", false},
                {"groups_input", 256},
                {"layer1x1", {{"active", true}, {"groups", 256}}}};
  if (film) array["conv_pre_film"] = Json::object();
  Json model = {{"version", "0.7.0"}, {"architecture", "WaveNet"}, {"config", {{"layers", {array}}}}};
  if (conditions > 0) model["config"]["condition_dsp"] = longHistoryWaveNet(film, conditions - 1, depth + 1);
  // Weights are set last, after config and its condition model, so the count is this model's own
  // at its depth; value() throws where ownWeightCount gives none.
  model["weights"] = std::vector<int>(static_cast<std::size_t>(ownWeightCount(model, depth).value()), 0);
  return model;
}

}  // namespace nam::test
