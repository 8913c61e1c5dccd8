#include "audio/CaptureTestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "audio/WavFileWriter.h"

namespace zr {

namespace {

constexpr int kRate = kCaptureSignalRate;
constexpr int kBurstCount = 50;
constexpr int kBurstLength = kRate / 10;
constexpr int kBurstFade = kRate * 5 / 1000;
constexpr double kBurstFrequency = 1000.0;
constexpr double kBurstLowestDb = -40.0;
constexpr double kBurstHighestDb = -1.0;
constexpr int kOnsetSecond = 6;
constexpr std::uint64_t kSeed = 0x4B50412D54455354ull;  // fixed: every build writes the same file

struct NoiseStretch {
  int startSecond;
  int endSecond;
};
constexpr NoiseStretch kNoiseStretches[] = {{6, 21}, {23, 28}, {30, 50}};
constexpr int kRepeatStartSecond = 50;

// SplitMix64: a counter-based generator whose output is defined by its
// arithmetic alone, so that the file is the same on every platform.
class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [-1, 1).
  double white() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }
  // Uniform in [0, 2 pi).
  double phase() { return static_cast<double>(next() >> 11) * 0x1.0p-53 * 2.0 * std::numbers::pi; }

 private:
  std::uint64_t state_;
};

// Pink noise (-3 dB per octave) from white noise by a six-pole
// approximation, then a one-pole DC blocker at 10 Hz.
class PinkNoise {
 public:
  explicit PinkNoise(NoiseSource& source) : source_(source) {}

  double next() {
    const double w = source_.white();
    b_[0] = 0.99886 * b_[0] + w * 0.0555179;
    b_[1] = 0.99332 * b_[1] + w * 0.0750759;
    b_[2] = 0.96900 * b_[2] + w * 0.1538520;
    b_[3] = 0.86650 * b_[3] + w * 0.3104856;
    b_[4] = 0.55000 * b_[4] + w * 0.5329522;
    b_[5] = -0.7616 * b_[5] - w * 0.0168980;
    const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
    b_[6] = w * 0.115926;
    const double blocked = pink - previousIn_ + kDcPole * previousOut_;
    previousIn_ = pink;
    previousOut_ = blocked;
    return blocked;
  }

 private:
  static constexpr double kDcPole = 1.0 - 2.0 * std::numbers::pi * 10.0 / kRate;
  NoiseSource& source_;
  double b_[7] = {};
  double previousIn_ = 0.0;
  double previousOut_ = 0.0;
};

double rms(const std::vector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum / static_cast<double>(v.size()));
}

// Scaled to the drive level.
void writeAtDriveLevel(const std::vector<double>& v, float* out) {
  const double gain = kCaptureSignalDriveRms / rms(v);
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v[i] * gain);
}

void addBursts(float* out) {
  for (int k = 0; k < kBurstCount; ++k) {
    const double db = kBurstLowestDb + (kBurstHighestDb - kBurstLowestDb) * k / (kBurstCount - 1);
    const double amplitude = std::pow(10.0, db / 20.0);
    for (int i = 0; i < kBurstLength; ++i) {
      const int fromEdge = std::min(i, kBurstLength - 1 - i);
      const double fade =
          fromEdge >= kBurstFade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / kBurstFade);
      const double angle = 2.0 * std::numbers::pi * kBurstFrequency * i / kRate;
      out[k * kBurstLength + i] = static_cast<float>(amplitude * fade * std::sin(angle));
    }
  }
}

void addNoise(NoiseSource& source, const NoiseStretch& stretch, float* out) {
  PinkNoise pink(source);
  std::vector<double> v(static_cast<std::size_t>((stretch.endSecond - stretch.startSecond) * kRate));
  for (double& x : v) x = pink.next();
  writeAtDriveLevel(v, out + stretch.startSecond * kRate);
}

// The click, in place of the noise's first samples.
void addOnset(float* out) {
  constexpr int n = kCaptureSignalOnsetLength;
  for (int i = 0; i < n; ++i) {
    const double rise = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (i + 1) / (n + 1));
    out[i] = static_cast<float>(kCaptureSignalOnsetPeak * rise);
  }
}

// One period of equal-level pink partials (amplitude 1 / sqrt(f)) at every
// multiple of 10 Hz below 22 kHz, with random phases.
std::vector<double> repeatedFrame(NoiseSource& source) {
  constexpr int kHighestPartial = 2200;
  constexpr int n = kCaptureSignalFrameLength;
  std::vector<double> cosines(n), sines(n);
  for (int m = 0; m < n; ++m) {
    cosines[m] = std::cos(2.0 * std::numbers::pi * m / n);
    sines[m] = std::sin(2.0 * std::numbers::pi * m / n);
  }
  std::vector<double> frame(n, 0.0);
  for (int k = 1; k <= kHighestPartial; ++k) {
    const double amplitude = 1.0 / std::sqrt(static_cast<double>(k));
    const double phase = source.phase();
    const double a = amplitude * std::cos(phase);
    const double b = amplitude * std::sin(phase);
    // cos(2 pi k i / n + phase), the angle's turn taken modulo n.
    for (int i = 0, turn = 0; i < n; ++i, turn = turn + k >= n ? turn + k - n : turn + k)
      frame[i] += a * cosines[turn] - b * sines[turn];
  }
  return frame;
}

}  // namespace

std::vector<float> makeCaptureTestSignal() {
  std::vector<float> signal(kCaptureSignalLength, 0.0f);
  NoiseSource source(kSeed);
  addBursts(signal.data());
  for (const NoiseStretch& stretch : kNoiseStretches) addNoise(source, stretch, signal.data());
  addOnset(signal.data() + kOnsetSecond * kRate);

  std::vector<float> frame(kCaptureSignalFrameLength);
  writeAtDriveLevel(repeatedFrame(source), frame.data());
  for (int i = kRepeatStartSecond * kRate; i < kCaptureSignalLength; ++i)
    signal[i] = frame[(i - kRepeatStartSecond * kRate) % kCaptureSignalFrameLength];
  return signal;
}

bool writeCaptureTestSignal(const juce::File& file) {
  const std::vector<float> signal = makeCaptureTestSignal();
  if (!file.getParentDirectory().createDirectory().wasOk()) return false;
  // Written beside the target and moved over it, so that a build that stops
  // half-way never leaves a short file under the real name.
  const juce::File partial = file.getSiblingFile(file.getFileName() + ".part");
  const float* channels[] = {signal.data()};
  const auto writePartial = [&] {
    return writeWavFile(partial, channels, 1, static_cast<int>(signal.size()), kCaptureSignalRate,
                        kCaptureSignalBits);
  };
  if (writePartial() && partial.moveFileTo(file)) return true;
  partial.deleteFile();
  return false;
}

}  // namespace zr
