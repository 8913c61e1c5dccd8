// The renderer against the reference renders of every fixture on every CPU
// path, across block sizes, without allocating while it renders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "AllocationCounter.h"
#include "KernelPaths.h"
#include "NamTestSupport.h"
#include "WaveNetBuilder.h"
#include "audio/nam/LstmDsp.h"
#include "audio/nam/NamModel.h"
#include "support/Sanitizers.h"

namespace nam {
namespace {

const char* const kFixtures[] = {
    "linear",          "convnet",           "lstm",          "lstm_deep",     "wavenet",
    "wavenet_a1_standard", "wavenet_gated", "wavenet_blended", "wavenet_activations",
    "wavenet_condition_dsp", "slimmable_wavenet", "slimmable_container",
    "wavenet_layer_head", "wavenet_film", "wavenet_groups_bottleneck", "wavenet_condition_nonwavenet",
    "a2_like", "a2_full", "wavenet_post_head",
};

std::vector<float> render(NamModel& model, const std::vector<float>& input, int blockSize) {
  std::vector<float> output(input.size());
  for (std::size_t done = 0; done < input.size();) {
    const int n = static_cast<int>(std::min<std::size_t>(blockSize, input.size() - done));
    model.process(input.data() + done, output.data() + done, n);
    done += static_cast<std::size_t>(n);
  }
  return output;
}

float maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

float peak(const std::vector<float>& samples) {
  float p = 0;
  for (float s : samples) p = std::max(p, std::abs(s));
  return p;
}

// Sanitizers make rendering several times slower. The split and allocation
// checks need only cross every history buffer's wrap (after at most 1024
// frames here) a few times, and the fast-tanh check a few of the probe's
// peaks, so they render less there; the comparison with the references
// keeps its whole length in every build.
#if ZR_UNDER_ADDRESS_SANITIZER || ZR_UNDER_THREAD_SANITIZER
constexpr std::size_t kSplitFrames = 4000;
constexpr std::size_t kAllocationRounds = 6;
constexpr std::size_t kFastTanhFrames = 24000;
#else
constexpr std::size_t kSplitFrames = 12000;
constexpr std::size_t kAllocationRounds = 24;
constexpr std::size_t kFastTanhFrames = 96000;
#endif

// Every fixture on every CPU path the machine runs: the x86-64-v3 kernels
// fuse multiply-adds, so they agree with the references within the
// tolerance, not bit for bit.
class NamFixture : public ::testing::TestWithParam<std::tuple<const char*, zr::cpu::KernelPath>> {
protected:
  void SetUp() override {
    if (!zr::cpu::canRun(path())) GTEST_SKIP() << "this machine cannot run the " << zr::cpu::pathName(path()) << " path";
  }
  std::string name() const { return std::get<0>(GetParam()); }
  zr::cpu::KernelPath path() const { return std::get<1>(GetParam()); }
  std::unique_ptr<NamModel> load() const {
    return NamModel::load(test::fixture(name() + ".nam").string(), {.kernelPath = path()});
  }
};

TEST_P(NamFixture, MatchesTheReferenceRender) {
  auto model = load();
  const double rate = model->expectedSampleRate() > 0 ? model->expectedSampleRate() : 48000.0;
  model->reset(rate, 1024);
  const std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  const std::vector<float> reference = test::readFloats(test::fixture("ref_" + name() + ".f32"));
  ASSERT_EQ(probe.size(), reference.size());
  const std::vector<float> output = render(*model, probe, 1024);
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < output.size(); ++i)
    if (std::abs(output[i] - reference[i]) > std::abs(output[worstAt] - reference[worstAt])) worstAt = i;
  const float difference = maxDifference(output, reference);
  EXPECT_LE(difference, 1e-5f * std::max(1.0f, peak(reference)))
      << "worst at sample " << worstAt << ": " << output[worstAt] << " against " << reference[worstAt];
}

// Every stage's history survives block edges: any split of the input renders
// the same, up to rounding (the products sum in another order for other block
// sizes; 1.3e-5 at the slimmable model's peak of 21.9 on the x86-64-v3 path).
TEST_P(NamFixture, RendersTheSameInBlocksOfAnySize) {
  auto model = load();
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  probe.resize(kSplitFrames);
  model->reset(48000, 1024);
  const std::vector<float> whole = render(*model, probe, 1024);
  // The last: the whole probe in one call, as large blocks as the model takes.
  for (int blockSize : {1, 7, 1000, static_cast<int>(probe.size())}) {
    model->reset(48000, std::max(blockSize, 1024));
    EXPECT_LE(maxDifference(render(*model, probe, blockSize), whole), 1e-6f * std::max(1.0f, peak(whole)))
        << "blocks of " << blockSize;
  }
}

TEST_P(NamFixture, ProcessAllocatesNothing) {
  auto model = load();
  model->reset(48000, 1024);
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  std::vector<float> output(probe.size());
  test::AllocationCounter allocations;
  for (std::size_t round = 0; round < kAllocationRounds; ++round) {
    const std::size_t done = round * 1024;
    model->process(probe.data() + done, output.data() + done, static_cast<int>(std::min<std::size_t>(1024, done / 8 + 1)));
    model->process(probe.data() + done, output.data() + done, 1024);
  }
  model->process(probe.data(), output.data(), 3 * NamModel::kMaxBlock / 2);  // longer than the largest block
  EXPECT_EQ(allocations.count(), 0);
}

// The caller's buffers may sit anywhere: moving them by a few floats must
// not change a single bit on either path.
TEST_P(NamFixture, RendersTheSameBitsFromBuffersAtAnyAlignment) {
  auto model = load();
  const std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  const std::size_t frames = kSplitFrames;
  std::vector<float> first;
  for (std::size_t shift = 0; shift < 8; ++shift) {
    std::vector<float> in(frames + shift), out(frames + 2 * shift);
    std::copy_n(probe.begin(), frames, in.begin() + static_cast<std::ptrdiff_t>(shift));
    model->reset(48000, 1024);
    for (std::size_t done = 0; done < frames; done += 1024) {
      const int n = static_cast<int>(std::min<std::size_t>(1024, frames - done));
      model->process(in.data() + shift + done, out.data() + 2 * shift + done, n);
    }
    std::vector<float> rendered(out.begin() + static_cast<std::ptrdiff_t>(2 * shift), out.end());
    if (shift == 0)
      first = std::move(rendered);
    else
      ASSERT_EQ(std::memcmp(rendered.data(), first.data(), frames * sizeof(float)), 0) << "shifted by " << shift;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NamFixture,
                         ::testing::Combine(::testing::ValuesIn(kFixtures), ::testing::ValuesIn(zr::cpu::kAllKernelPaths)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  zr::test::kernelPathTestName({std::get<1>(info.param), info.index});
                         });

TEST(NamModel, AllocationCounterSeesAllocations) {
  test::AllocationCounter allocations;
  for (int round = 0; round < 2; ++round) {
    auto* vector = new std::vector<float>(100);
    delete vector;
  }
  EXPECT_EQ(allocations.count(), 4);
  // The vector and its floats at once, in each round: freed blocks are not held.
  const std::size_t both = sizeof(std::vector<float>) + 100 * sizeof(float);
  EXPECT_GE(allocations.peakBytes(), both);
  EXPECT_LT(allocations.peakBytes(), 2 * both);
  if (!test::AllocationCounter::countsMalloc()) return;
  void* volatile block = std::malloc(64);
  std::free(block);
  EXPECT_EQ(allocations.count(), 5);
}

TEST(NamModel, FastTanhIsAnOptionOfOneModel) {
  const std::string path = test::fixture("wavenet_a1_standard.nam").string();
  auto exact = NamModel::load(path);
  auto fast = NamModel::load(path, {.fastTanh = true});
  exact->reset(48000, 1024);
  fast->reset(48000, 1024);
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  std::vector<float> reference = test::readFloats(test::fixture("ref_wavenet_a1_standard.f32"));
  probe.resize(std::min(probe.size(), kFastTanhFrames));
  reference.resize(probe.size());
  std::vector<float> exactOut(probe.size()), fastOut(probe.size());
  for (std::size_t done = 0; done < probe.size(); done += 1024) {
    const int n = static_cast<int>(std::min<std::size_t>(1024, probe.size() - done));
    fast->process(probe.data() + done, fastOut.data() + done, n);
    exact->process(probe.data() + done, exactOut.data() + done, n);
  }
  EXPECT_LE(maxDifference(exactOut, reference), 1e-5f);
  const float moved = maxDifference(fastOut, reference);
  EXPECT_GT(moved, 1e-4f);
  EXPECT_LT(moved, 1e-2f);
}

// The format's LSTM computed one value at a time: the gates i, f, g, o of
// each layer from [x; h] row by row, in fast mode every tanh and every
// sigmoid (as (1 + tanh(x / 2)) / 2) approximated.
class ScalarLstm {
public:
  ScalarLstm(const std::vector<float>& weights, int layers, int hidden, bool fast)
      : hidden_(hidden), fast_(fast) {
    std::size_t at = 0;
    for (int l = 0; l < layers; ++l) {
      const int columns = (l == 0 ? 1 : hidden) + hidden;
      Layer layer;
      layer.w.assign(weights.begin() + static_cast<std::ptrdiff_t>(at),
                     weights.begin() + static_cast<std::ptrdiff_t>(at + 4 * hidden * columns + 4 * hidden));
      at += layer.w.size();
      layer.h.assign(weights.begin() + static_cast<std::ptrdiff_t>(at), weights.begin() + static_cast<std::ptrdiff_t>(at + hidden));
      layer.c.assign(weights.begin() + static_cast<std::ptrdiff_t>(at + hidden),
                     weights.begin() + static_cast<std::ptrdiff_t>(at + 2 * hidden));
      at += 2 * hidden;
      layers_.push_back(layer);
    }
    head_.assign(weights.begin() + static_cast<std::ptrdiff_t>(at), weights.end());
  }

  // The head's outputs for input x.
  std::vector<float> step(float x) {
    std::vector<float> input{x};
    for (Layer& layer : layers_) {
      std::vector<float> xh = input;
      xh.insert(xh.end(), layer.h.begin(), layer.h.end());
      const std::size_t columns = xh.size();
      std::vector<float> z(4 * hidden_);
      for (int r = 0; r < 4 * hidden_; ++r) {
        z[r] = layer.w[4 * hidden_ * columns + r];
        for (std::size_t c = 0; c < columns; ++c) z[r] += layer.w[r * columns + c] * xh[c];
      }
      for (int u = 0; u < hidden_; ++u) {
        layer.c[u] = sigmoid(z[hidden_ + u]) * layer.c[u] + sigmoid(z[u]) * tanh(z[2 * hidden_ + u]);
        layer.h[u] = sigmoid(z[3 * hidden_ + u]) * tanh(layer.c[u]);
      }
      input = layer.h;
    }
    const std::size_t outputs = head_.size() / static_cast<std::size_t>(hidden_ + 1);
    std::vector<float> y(outputs);
    for (std::size_t k = 0; k < outputs; ++k) {
      y[k] = head_[outputs * hidden_ + k];
      for (int u = 0; u < hidden_; ++u) y[k] += head_[k * hidden_ + u] * input[u];
    }
    return y;
  }

private:
  struct Layer {
    std::vector<float> w, h, c;
  };
  float tanh(float x) const {
    if (!fast_) return std::tanh(x);
    const float ax = std::abs(x), x2 = x * x;
    return x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2) /
           (2.44506634652299f + (2.44506634652299f + x2) * std::abs(x + 0.814642734961073f * x * ax));
  }
  float sigmoid(float x) const { return fast_ ? 0.5f * (tanh(0.5f * x) + 1.0f) : 1.0f / (1.0f + std::exp(-x)); }

  std::vector<Layer> layers_;
  std::vector<float> head_;
  int hidden_;
  bool fast_;
};

// Gates of large weights, initial states far from rest.
std::vector<float> lstmWeights(int layers, int hidden, int outputs) {
  std::vector<float> weights;
  for (int l = 0; l < layers; ++l) {
    const int columns = (l == 0 ? 1 : hidden) + hidden;
    for (int i = 0; i < 4 * hidden * (columns + 1); ++i)
      weights.push_back(std::sin(1.7f * static_cast<float>(weights.size())) * 1.5f);
    for (int i = 0; i < 2 * hidden; ++i) weights.push_back(i % 2 == 0 ? 2.5f : -3.0f);
  }
  for (int i = 0; i < outputs * (hidden + 1); ++i) weights.push_back(0.8f - 0.3f * static_cast<float>(i));
  return weights;
}

// Hidden size 3 leaves most of each lane padding; the lowest rate a model
// may name asks for the shortest pre-warm, 4000 frames.
TEST(NamModel, LstmFollowsTheFormatsGatesInBothTanhModes) {
  constexpr int kLayers = 2, kHidden = 3, kRate = 8000;
  const std::vector<float> weights = lstmWeights(kLayers, kHidden, 1);
  const Json document = {{"version", "0.5.4"},
                         {"architecture", "LSTM"},
                         {"config", {{"input_size", 1}, {"hidden_size", kHidden}, {"num_layers", kLayers}}},
                         {"sample_rate", kRate},
                         {"weights", weights}};
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  probe.resize(4000);
  for (float& x : probe) x *= 3.0f;
  std::vector<float> rendered[2];
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast tanh" : "exact tanh");
    ScalarLstm scalar(weights, kLayers, kHidden, fast);
    for (int i = 0; i < kRate / 2; ++i) scalar.step(0.0f);
    std::vector<float> expected;
    for (float x : probe) expected.push_back(scalar.step(x)[0]);
    for (zr::cpu::KernelPath path : zr::cpu::kAllKernelPaths) {
      if (!zr::cpu::canRun(path)) continue;
      auto model = NamModel::fromDocument(document, {.fastTanh = fast, .kernelPath = path});
      ASSERT_EQ(model->prewarmFrames(), kRate / 2);
      model->reset(kRate, 1024);
      rendered[fast] = render(*model, probe, 1024);
      EXPECT_LE(maxDifference(rendered[fast], expected), 1e-5f) << zr::cpu::pathName(path);
    }
  }
  // The modes must be told apart for the comparison to mean anything.
  EXPECT_GT(maxDifference(rendered[0], rendered[1]), 1e-4f);
}

// A condition model's head has several outputs, written frame by frame;
// one layer of three units (held in registers on x86-64-v3) and of twelve
// (several lane groups on both paths).
TEST(NamModel, LstmWritesEveryHeadOutputFrameByFrame) {
  for (int hidden : {3, 12}) {
    const std::vector<float> weights = lstmWeights(1, hidden, 2);
    std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
    probe.resize(500);
    ScalarLstm scalar(weights, 1, hidden, false);
    std::vector<float> expected;
    for (float x : probe)
      for (float y : scalar.step(x)) expected.push_back(y);
    for (zr::cpu::KernelPath path : zr::cpu::kAllKernelPaths) {
      if (!zr::cpu::canRun(path)) continue;
      LstmDsp dsp({.layers = 1, .inputSize = 1, .hiddenSize = hidden, .outChannels = 2}, weights, {.kernelPath = path});
      ASSERT_EQ(dsp.outputs(), 2);
      dsp.prepare(1024);
      std::vector<float> rendered(2 * probe.size());
      dsp.process(probe.data(), rendered.data(), static_cast<int>(probe.size()));
      EXPECT_LE(maxDifference(rendered, expected), 1e-5f) << "hidden " << hidden << ", " << zr::cpu::pathName(path);
    }
  }
}

TEST(NamModel, ResetStartsAgainFromRest) {
  auto model = NamModel::load(test::fixture("wavenet_gated.nam").string());
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  probe.resize(4096);
  model->reset(48000, 256);
  const std::vector<float> first = render(*model, probe, 256);
  model->reset(48000, 256);
  EXPECT_EQ(render(*model, probe, 256), first);
}

TEST(NamModel, RendersInPlace) {
  auto model = NamModel::load(test::fixture("convnet.nam").string());
  std::vector<float> probe = test::readFloats(test::fixture("probe_in.f32"));
  probe.resize(5000);
  model->reset(48000, 1024);
  const std::vector<float> apart = render(*model, probe, 1024);
  model->reset(48000, 1024);
  for (std::size_t done = 0; done < probe.size(); done += 1024)
    model->process(probe.data() + done, probe.data() + done, static_cast<int>(std::min<std::size_t>(1024, probe.size() - done)));
  EXPECT_EQ(probe, apart);
}

TEST(NamModel, IsSilentBeforeItsFirstReset) {
  auto model = NamModel::load(test::fixture("linear.nam").string());
  std::vector<float> samples(64, 0.5f);
  model->process(samples.data(), samples.data(), 64);
  EXPECT_EQ(samples, std::vector<float>(64, 0.0f));
}

TEST(NamModel, ExpectedRateIsTheFilesOrMinusOne) {
  EXPECT_EQ(NamModel::load(test::fixture("wavenet.nam").string())->expectedSampleRate(), 48000.0);
  EXPECT_EQ(NamModel::load(test::fixture("wavenet_a1_standard.nam").string())->expectedSampleRate(), -1.0);
}

TEST(NamModel, PrewarmCoversTheReceptiveFieldAndTheConditionModels) {
  // 1 + (3 - 1) * (1 + 2) + (3 - 1) * 8
  EXPECT_EQ(NamModel::load(test::fixture("wavenet.nam").string())->prewarmFrames(), 23);
  // The condition model's pre-warm, then the arrays' receptive fields (as
  // the reference counts it).
  EXPECT_EQ(NamModel::load(test::fixture("wavenet_condition_dsp.nam").string())->prewarmFrames(), 45);
  EXPECT_EQ(NamModel::load(test::fixture("wavenet_layer_head.nam").string())->prewarmFrames(), 68);
  EXPECT_EQ(NamModel::load(test::fixture("wavenet_condition_nonwavenet.nam").string())->prewarmFrames(), 24030);
  EXPECT_EQ(NamModel::load(test::fixture("a2_like.nam").string())->prewarmFrames(), 6347);
  EXPECT_EQ(NamModel::load(test::fixture("wavenet_post_head.nam").string())->prewarmFrames(), 19);
  EXPECT_EQ(NamModel::load(test::fixture("convnet.nam").string())->prewarmFrames(), 16);
}

// Half a second at the model's rate, at 48 kHz where the file names none.
TEST(NamModel, LstmPrewarmIsHalfASecondOfItsRate) {
  EXPECT_EQ(NamModel::load(test::fixture("lstm_deep.nam").string())->prewarmFrames(), 24000);
  Json document = test::fixtureJson("lstm.nam");
  document["sample_rate"] = 44100;
  EXPECT_EQ(NamModel::fromDocument(document)->prewarmFrames(), 22050);
  document.erase("sample_rate");
  EXPECT_EQ(NamModel::fromDocument(document)->prewarmFrames(), 24000);
  document["sample_rate"] = kMaxSampleRate;
  EXPECT_EQ(NamModel::fromDocument(document)->prewarmFrames(), 192000);
}

TEST(NamModel, AStopEndsThePrewarmAndLeavesTheModelSilent) {
  auto model = NamModel::load(test::fixture("lstm_deep.nam").string());
  int polls = 0;
  EXPECT_FALSE(model->reset(48000, 1024, [&polls] { return ++polls == 3; }));
  EXPECT_EQ(polls, 3);
  std::vector<float> samples(64, 0.5f);
  model->process(samples.data(), samples.data(), 64);
  EXPECT_EQ(samples, std::vector<float>(64, 0.0f));
  polls = 0;
  EXPECT_TRUE(model->reset(48000, 1024, [&polls] { return ++polls < 0; }));
  EXPECT_GE(polls, 24000 / 1024);
}

// A small WaveNet conditioned on an LSTM of 128 units, which does nearly all
// the work of each frame and asks for half a second of pre-warm: the stop is
// polled after about kPrewarmPollWork multiply-adds of the whole model.
TEST(NamModel, PrewarmPollsTheStopByTheWorkOfItsConditionModelToo) {
  Json model = test::fixtureJson("wavenet.nam");
  model["config"]["condition_dsp"] = {{"version", "0.7.0"},
                                      {"architecture", "LSTM"},
                                      {"config", {{"input_size", 1}, {"hidden_size", 128}, {"num_layers", 1}}},
                                      {"sample_rate", 48000},
                                      {"weights", lstmWeights(1, 128, 1)}};
  // Every weight of the file is used once a frame.
  const std::int64_t work = static_cast<std::int64_t>(model["weights"].size() +
                                                      model["config"]["condition_dsp"]["weights"].size());
  auto nam = NamModel::fromDocument(model);
  const std::int64_t intended = nam->prewarmFrames() * work / NamModel::kPrewarmPollWork;
  ASSERT_GT(intended, 300);
  std::int64_t polls = 0;
  EXPECT_TRUE(nam->reset(48000, NamModel::kMaxBlock, [&polls] { return ++polls < 0; }));
  EXPECT_GE(polls, intended);
  EXPECT_LE(polls, 2 * intended);
}

// A model of more weights than a poll's work goes at least 32 frames a
// piece, so that its products reuse each weight they read across frames:
// a frame at a time its pre-warm took three times as long.
TEST(NamModel, PrewarmOfManyWeightsGoesSeveralFramesAPiece) {
  auto nam = NamModel::fromDocument(test::waveNetModel({.arrays = {{.channels = 192, .kernel = 2, .dilations = {1, 64}}}}));
  ASSERT_GT(nam->prewarmFrames(), NamModel::kMinPrewarmPiece);
  std::int64_t polls = 0;
  EXPECT_TRUE(nam->reset(48000, NamModel::kMaxBlock, [&polls] { return ++polls < 0; }));
  EXPECT_LE(polls, (nam->prewarmFrames() + NamModel::kMinPrewarmPiece - 1) / NamModel::kMinPrewarmPiece);
}

// A piece of the pre-warm is a whole number of the kernels' lanes: 32
// dense layers of 24 channels (76,082 weights, a poll's work every 55
// frames) pre-warm 48 frames a piece, as their last 7 frames of 55 went a
// value at a time and took two thirds of the pre-warm.
TEST(NamModel, PrewarmGoesInPiecesOfWholeLanes) {
  const Json model = test::denseLayersOf24(32, 4, 0);
  ASSERT_EQ(NamModel::kPrewarmPollWork / readModelLayout(model).weightsHeld, 55);
  auto nam = NamModel::fromDocument(model);
  std::int64_t polls = 0;
  EXPECT_TRUE(nam->reset(48000, NamModel::kMaxBlock, [&polls] { return ++polls < 0; }));
  EXPECT_EQ(polls, (nam->prewarmFrames() + 47) / 48);
}

// An LSTM's half second of pre-warm at blocks of 64 frames goes in pieces
// as long as at blocks of 1024, and renders the same after.
TEST(NamModel, PrewarmAtShortBlocksGoesInPiecesOfItsOwn) {
  auto shortBlocks = NamModel::load(test::fixture("lstm.nam").string());
  auto longBlocks = NamModel::load(test::fixture("lstm.nam").string());
  std::int64_t polls = 0;
  ASSERT_TRUE(shortBlocks->reset(48000, 64, [&polls] { return ++polls < 0; }));
  EXPECT_LE(polls, (shortBlocks->prewarmFrames() + NamModel::kPrewarmBlock - 1) / NamModel::kPrewarmBlock);
  ASSERT_TRUE(longBlocks->reset(48000, 1024));
  std::vector<float> a(64, 0.25f);
  std::vector<float> b = a;
  shortBlocks->process(a.data(), a.data(), 64);
  longBlocks->process(b.data(), b.data(), 64);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
}

}  // namespace
}  // namespace nam
