// A model converted to ".namb" and the same model as the renderer reads it
// agree on every size the ".namb" records carry, for every fixture.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "NamTestSupport.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NambWriter.h"

namespace nam {
namespace {

// Reads the ".namb" fields in order.
class RecordReader {
public:
  RecordReader(const std::vector<std::uint8_t>& bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  std::uint32_t take(int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes_.at(at_ + i)) << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return value;
  }
  int u8() { return static_cast<int>(take(1)); }
  int u16() { return static_cast<int>(take(2)); }
  std::uint32_t u32() { return take(4); }
  void skip(std::size_t count) { at_ += count; }
  // Type, parameter count, parameters.
  void skipActivation() {
    skip(1);
    skip(4 * static_cast<std::size_t>(u8()));
  }
  std::size_t at() const { return at_; }

private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
};

void expectSameArray(RecordReader& record, const LayerArrayLayout& array, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(record.u16(), array.inputSize);
  EXPECT_EQ(record.u16(), array.conditionSize);
  EXPECT_EQ(record.u16(), array.headSize);
  EXPECT_EQ(record.u16(), array.channels);
  EXPECT_EQ(record.u16(), array.bottleneck);
  EXPECT_EQ(record.u16(), array.headKernel);
  EXPECT_EQ(record.u8(), array.headBias ? 1 : 0);
  const int n = record.u8();
  ASSERT_EQ(n, static_cast<int>(array.layers.size()));
  EXPECT_EQ(record.u16(), array.groupsInput);
  EXPECT_EQ(record.u16(), array.groupsMixin);
  EXPECT_EQ(record.u8(), array.layer1x1 ? 1 : 0);
  EXPECT_EQ(record.u16(), array.layer1x1Groups);
  record.skip(1);
  EXPECT_EQ(record.u8(), array.head1x1 ? 1 : 0);
  const int head1x1Out = record.u16();
  const int head1x1Groups = record.u16();
  if (array.head1x1) {
    EXPECT_EQ(head1x1Out, array.head1x1Out);
    EXPECT_EQ(head1x1Groups, array.head1x1Groups);
  }
  record.skip(1);
  for (const FilmLayout& film : array.films) {
    const int flags = record.u8();
    record.skip(1);
    const int groups = record.u16();
    EXPECT_EQ((flags & 1) != 0, film.active);
    if (!film.active) continue;
    EXPECT_EQ((flags & 2) != 0, film.shift);
    EXPECT_EQ(groups, film.groups);
  }
  for (const WaveNetLayerLayout& layer : array.layers) EXPECT_EQ(static_cast<int>(record.u32()), layer.dilation);
  for (const WaveNetLayerLayout& layer : array.layers) EXPECT_EQ(record.u16(), layer.kernelSize);
  for (int i = 0; i < n; ++i) record.skipActivation();
  for (const WaveNetLayerLayout& layer : array.layers)
    EXPECT_EQ(record.u8(), static_cast<int>(layer.activation.gating));
  for (int i = 0; i < n; ++i) record.skipActivation();
}

// The model block at the reader against the layout; returns the number of
// weights the layout holds, its condition model's included.
std::size_t expectSameModel(RecordReader& record, const ModelLayout& layout) {
  const int architecture = record.u8();
  record.skip(1);
  const std::size_t end = record.u16() + record.at();
  std::size_t weights = layout.weights.size();
  if (const auto* lstm = std::get_if<LstmLayout>(&layout.architecture)) {
    EXPECT_EQ(architecture, static_cast<int>(namb::Architecture::LSTM));
    EXPECT_EQ(record.u16(), lstm->layers);
    EXPECT_EQ(record.u16(), lstm->inputSize);
    EXPECT_EQ(record.u16(), lstm->hiddenSize);
    EXPECT_EQ(record.u8(), 1);
    EXPECT_EQ(record.u8(), lstm->outChannels);
    record.skip(2);
  } else if (const auto* waveNet = std::get_if<WaveNetLayout>(&layout.architecture)) {
    EXPECT_EQ(architecture, static_cast<int>(namb::Architecture::WaveNet));
    EXPECT_EQ(record.u8(), 1);
    EXPECT_EQ(record.u8(), waveNet->head ? 1 : 0);
    EXPECT_EQ(record.u8(), static_cast<int>(waveNet->arrays.size()));
    EXPECT_EQ(record.u8(), waveNet->condition ? 1 : 0);
    if (waveNet->condition) {
      const std::uint32_t conditionWeights = record.u32();
      record.skip(namb::kMetadataBlockSize);
      const std::size_t held = expectSameModel(record, *waveNet->condition);
      EXPECT_EQ(conditionWeights, held);
      weights += held;
    }
    for (std::size_t i = 0; i < waveNet->arrays.size(); ++i)
      expectSameArray(record, waveNet->arrays[i], "layer array " + std::to_string(i));
  } else {
    // Linear and ConvNet records hold nothing the renderer sizes differently.
    record.skip(end - record.at());
  }
  EXPECT_EQ(record.at(), end) << "the record's length";
  return weights;
}

TEST(NambLayout, ConvertedAndRenderedModelsAgreeOnEverySize) {
  for (const auto& entry : std::filesystem::directory_iterator(test::fixtureDir())) {
    if (entry.path().extension() != ".nam") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Json model = test::fixtureJson(entry.path().filename().string());
    // Both at the size the renderer takes.
    if (model["architecture"] == "SlimmableContainer")
      model = chooseSubmodel(model, std::numeric_limits<double>::infinity()).model;
    const ModelLayout layout = readModelLayout(model);
    const std::vector<std::uint8_t> bytes = namb::build_namb(model);
    RecordReader record(bytes, namb::kHeaderSize + namb::kMetadataBlockSize);
    const std::size_t weights = expectSameModel(record, layout);
    EXPECT_EQ(RecordReader(bytes, namb::kWeightCountOffset).u32(), weights);
  }
}

}  // namespace
}  // namespace nam
