#pragma once
// ".nam" files of up to the reader's 64 MiB, for the bounds of reading them:
// written a piece at a time (never held whole in memory) into a folder the
// caller gives, never stored in the repository.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "audio/nam/NamModelFile.h"

namespace nam::test {

// Where a model's "weights" stand among its keys: last, as trainers write
// them, or first, before the "config" that gives their count.
enum class WeightsAt { Last, First };

// Writes `model` with `count` weights, weight i's text appended by
// `weight(i, text)`. Returns the file's size in bytes.
std::uint64_t writeModelWithWeights(const std::filesystem::path& file, const Json& model, std::int64_t count,
                                    const std::function<void(std::int64_t, std::string&)>& weight,
                                    WeightsAt at = WeightsAt::Last);

// The small WaveNet fixture (131 weights) with as many one-digit weights as
// fit in `bytes`: a weight list far longer than its model.
std::uint64_t writeOverlongWeightList(const std::filesystem::path& file, std::uint64_t bytes,
                                      WeightsAt at = WeightsAt::Last);

// A WaveNet of one array of 256 channels, kernel `kernel`, `layers` layers,
// without its weights: 4,261,122 of them for one layer of kernel 64.
Json largeWaveNet(int layers, int kernel);

// A valid WaveNet of one array of 256 channels, kernel `kernel`, as many
// layers as fit in `bytes`: with `shortWeights` one digit a weight (the
// most weights a file of that size holds), else one weight a line with 17
// digits, as a trainer writes them.
std::uint64_t writeLargeWaveNet(const std::filesystem::path& file, std::uint64_t bytes, int kernel, bool shortWeights,
                                WeightsAt at = WeightsAt::Last);

// A valid WaveNet of one array, kernel 3, its channels and layers as many
// as fill `bytes` with weights written as a trainer writes them (one a line,
// 17 digits), padded with spaces to `bytes` exactly: a file a reader takes
// as it comes, to weigh others of its size against.
std::uint64_t writeValidWaveNet(const std::filesystem::path& file, std::uint64_t bytes);

// A model whose repeated keys were each judged again on the whole model as
// the file streamed by: half the file an unknown architecture's name, then
// empty weight lists; half the file a text in its config, then empty
// weight lists; its weights first, half the file an unknown architecture's
// name, then empty configs. Of `bytes` bytes, or a little less.
enum class RepeatedKeys { WeightsAfterALongArchitecture, WeightsAfterALongTextInTheConfig, ConfigsAfterTheWeights };
std::string repeatedKeysText(RepeatedKeys shape, std::uint64_t bytes);

// One depthwise layer of 256 channels, kernel 2 and a dilation just under
// the cap on the receptive field, its 2,049 weights all there, which ask
// for a history of 262,142 frames of 256 channels; with `film` a FiLM
// before its convolution doubles that; the same model as the condition
// model of another, `conditions` deep. `depth`: the model's own depth.
Json longHistoryWaveNet(bool film, int conditions, int depth = 0);

}  // namespace nam::test
