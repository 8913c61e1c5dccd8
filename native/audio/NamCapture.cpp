#include "audio/NamCapture.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/CheckedWavReader.h"
#include "audio/CloneBlock.h"
#include "audio/SampleRateConversion.h"
#include "audio/WavFileWriter.h"
#include "audio/ZrKPA.h"
#include "audio/nam/NamModel.h"
#include "link/CacheFolder.h"
#include "link/WorkFiles.h"
#include "link/ZrFileLog.h"

namespace zr {

namespace {

constexpr int kOutputChannels = 2;
constexpr int kOutputBits = 16;
constexpr std::size_t kOutputStreamBuffer = 16384;
constexpr int kSignalBits = 24;
constexpr std::size_t kSignalStreamBuffer = 32768;
constexpr double kUnconvertedRate = 44100.0;
constexpr const char* kCaptureFilePrefix = "capture-";

// The plain lines the capture's steps write into the library's log, where
// the capture's variant writes them.
class StepLog {
public:
  explicit StepLog(bool enabled) : enabled_(enabled) {}
  void operator()(const juce::String& text) const {
    if (enabled_) ZrFileLog::instance().LogPlain(text);
  }

private:
  bool enabled_;
};

juce::String rateText(double rate) {
  std::ostringstream text;
  text << rate;
  return juce::String(text.str());
}

[[noreturn]] void fail(const juce::String& why) { throw std::runtime_error(why.toStdString()); }

// The model output as the capture records it: times 0.31, clipped to +-1
// first where the variant clips. A value that is not finite would pass the
// clipping and poison the estimate, so it ends the capture.
float recorded(float y, bool clip) {
  if (!std::isfinite(y)) fail("the model's output is not finite");
  if (clip && y > 1.0f) return kCaptureOutputGain;
  if (clip && y < -1.0f) return -kCaptureOutputGain;
  return y * kCaptureOutputGain;
}

// The model's rate: its own, 48 kHz when it names none, refused outside the
// rates a capture renders at (a hostile "sample_rate" would otherwise
// resample the test signal into gigabytes).
double captureRate(const nam::NamModel& model, const StepLog& logStep) {
  double rate = model.expectedSampleRate();
  logStep("sampleRate" + rateText(rate));
  if (rate <= 0.0) rate = kCaptureDefaultRate;
  if (!(rate >= kCaptureMinRate && rate <= kCaptureMaxRate))
    fail("the model's sample rate " + rateText(rate) + " Hz is outside " + rateText(kCaptureMinRate) + " to " +
         rateText(kCaptureMaxRate) + " Hz");
  return rate;
}

// Reads the first channel of the WAV to render, with the renderer's log lines.
WavAudio readRenderInput(const juce::String& path, double modelRate, const StepLog& logStep) {
  const juce::File file(path);
  logStep("audioread:" + path);
  logStep(file.existsAsFile() ? juce::String("existsAsFile") : "audioread not existsAsFile:" + path);
  logStep("registerBasicFormats:");
  WavReadResult read = readCheckedWavFile(file, 1);
  logStep("createReaderFor:");
  if (!read) {
    logStep("createReaderFor:nullptr");
    fail("cannot read " + path + ": " + juce::String(read.error));
  }
  logStep("setSize:");
  logStep("reader->read");
  logStep("ArrayCreate:");
  logStep("ArrayCreate" + rateText(modelRate) + "fs" + juce::String(static_cast<int>(read.audio->sampleRate)));
  return std::move(*read.audio);
}

// Renders, block by block; false when it stopped. The model reads and
// writes only the block buffers: a whole block, where the variant asks for
// it, is the last frames padded with zeros, and only those frames are kept.
bool render(nam::NamModel& model, const float* input, float* output, int frames, CaptureControl& control,
            const CaptureVariant& variant) {
  std::vector<float> in(kCaptureBlockFrames), out(kCaptureBlockFrames);
  const int blocks = frames / kCaptureBlockFrames;
  for (int start = 0; start < frames; start += kCaptureBlockFrames) {
    if (control.stopped()) return false;
    const int count = std::min(kCaptureBlockFrames, frames - start);
    std::copy_n(input + start, count, in.begin());
    std::fill(in.begin() + count, in.end(), 0.0f);
    model.process(in.data(), out.data(), variant.wholeModelBlocks ? kCaptureBlockFrames : count);
    for (int i = 0; i < count; ++i) output[start + i] = recorded(out[i], variant.clipOutput);
    control.progress(start / kCaptureBlockFrames, blocks);
  }
  return true;
}

// The two signals the clone engine is given, at the rate it runs at, or
// what could not be written.
struct EngineSignals {
  juce::String input;
  juce::String output;
  double rate = 0.0;
  juce::String failure;
};

EngineSignals notWritten(const juce::String& what, double rate) {
  EngineSignals signals;
  signals.failure = what + " could not be written at " + rateText(rate) + " Hz";
  return signals;
}

// The test signal at the model's rate and the rendering as it is.
EngineSignals atModelRate(const juce::String& inputWavPath, const juce::String& outputWavPath, int rate) {
  const juce::String signal = getConvertNormalWav(inputWavPath, rate);
  if (signal.isEmpty()) return notWritten("the test signal " + inputWavPath, rate);
  return {signal, outputWavPath, static_cast<double>(rate), {}};
}

// The test signal as given and the rendering resampled to 44.1 kHz.
EngineSignals atUnconvertedRate(const juce::String& inputWavPath, const juce::String& outputWavPath) {
  const juce::String rendering = getConvertNormalWav(outputWavPath, kUnconvertedRate);
  if (rendering.isEmpty()) return notWritten("the rendering " + outputWavPath, kUnconvertedRate);
  return {inputWavPath, rendering, kUnconvertedRate, {}};
}

// Everything up to the block: the rendering, the signals for the clone
// engine and the engine. Null when the capture stopped.
std::unique_ptr<CloneBlock> captureBlock(const juce::String& inputWavPath, const juce::String& outputWavPath,
                                         const juce::String& modelPath, CaptureControl& control,
                                         const CaptureVariant& variant, bool intoFile) {
  // Only the file capture logs its steps.
  const StepLog step(intoFile && variant.logSteps);
  step("getNamOutput");
  const int rate = getNamOutput(modelPath, inputWavPath, outputWavPath, control, variant);
  if (rate < 0) return nullptr;
  const EngineSignals signals = intoFile && variant.fileCaptureAt44100
                                    ? atUnconvertedRate(inputWavPath, outputWavPath)
                                    : atModelRate(inputWavPath, outputWavPath, rate);
  step("nam wav done");
  if (control.stopped()) return nullptr;
  if (signals.failure.isNotEmpty()) fail(signals.failure);

  step("ZrKPA");
  auto engine = std::make_unique<ZrKPA>();  // large: never on the thread's stack
  engine->init(static_cast<float>(signals.rate));
  engine->ampIrGain = variant.ampIrGain;
  step("setInputSignalPath");
  engine->setInputSignalPath(signals.input);
  step("setOutputSignalPath");
  engine->setOutputSignalPath(signals.output);
  engine->shortIrMode = 0;
  step("start clone");
  std::unique_ptr<CloneBlock> block = engine->startClone();
  step("clone done");
  if (block == nullptr)
    fail("the clone engine gave no block: a signal shorter than 70 s, at another rate or unreadable, or an "
         "estimate that is not finite");
  return block;
}

}  // namespace

juce::String rateFileName(double rate) { return rateText(rate) + ".wav"; }

juce::String captureFileName(double rate) { return workFileName(kCaptureFilePrefix + rateFileName(rate)); }

void removeCaptureFiles() {
  const juce::String cache = getNamCacheDicPath();
  if (cache.isNotEmpty()) removeOwnWorkFiles(juce::File(cache), kCaptureFilePrefix);
}

juce::String getConvertNormalWav(const juce::String& wavPath, double rate) {
  const juce::File input = wavPath.isNotEmpty() ? juce::File(wavPath) : juce::File();
  const auto refuse = [&](const char* what, const juce::String& why) {
    ZrFileLog::instance().LogPlain(what + wavPath + (why.isEmpty() ? juce::String() : " (" + why + ")"));
    return juce::String();
  };
  if (wavPath.isEmpty() || !input.existsAsFile()) return refuse("mooseFile:note exits:", {});
  const WavReadResult read = readCheckedWavFile(input, 1);
  if (!read) return refuse("mooseFile:openErr:", juce::String(read.error));

  const juce::String cache = getNamCacheDicPath();
  if (cache.isEmpty()) return refuse("mooseFile:note exits:", "no cache folder");
  const juce::File target(cache + "/" + captureFileName(rate));
  const auto converted =
      convertSampleRate(read.audio->samples, static_cast<float>(read.audio->sampleRate), static_cast<float>(rate));
  if (converted->getNumSamples() == 0) return refuse("mooseFile:note exits:", "cannot be converted");
  if (!writeWavFile(target, converted->getArrayOfReadPointers(), 1, converted->getNumSamples(), rate, kSignalBits,
                    kSignalStreamBuffer))
    return refuse("mooseFile:note exits:", "cannot write " + target.getFullPathName());
  return target.getFullPathName();
}

int getNamOutput(const juce::String& modelPath, const juce::String& inputWavPath, const juce::String& outputWavPath,
                 CaptureControl& control, const CaptureVariant& variant) {
  const StepLog logStep(variant.logSteps);
  logStep("enable_fast_tanh");
  if (!juce::File(modelPath).existsAsFile()) fail("Config file doesn't exist!\n");
  nam::NamModel::Options options;
  options.fastTanh = true;
  const std::unique_ptr<nam::NamModel> model = nam::NamModel::load(modelPath.toStdString(), options);
  const double rate = captureRate(*model, logStep);

  juce::String readPath = inputWavPath;
  if (rate != kUnconvertedRate) {
    logStep("getConvertNormalWav" + rateText(rate));
    readPath = getConvertNormalWav(inputWavPath, rate);
    // Rendering the unconverted signal would record it at the wrong rate.
    if (readPath.isEmpty()) fail("the test signal " + inputWavPath + " could not be converted to " + rateText(rate) + " Hz");
  }
  // A large model's pre-warm alone can take minutes: the stop reaches it too.
  if (!model->reset(rate, kCaptureBlockFrames, [&control] { return control.stopped(); })) return -1;

  const WavAudio input = readRenderInput(readPath, rate, logStep);
  const int frames = input.samples.getNumSamples();
  std::vector<float> output(static_cast<std::size_t>(frames));
  if (!render(*model, input.samples.getReadPointer(0), output.data(), frames, control, variant)) return -1;

  const float* channels[kOutputChannels] = {output.data(), output.data()};
  bool written = false;
  if (!control.deliverUnlessStopped([&] {
        written = writeWavFile(juce::File(outputWavPath), channels, kOutputChannels, frames,
                               static_cast<int>(input.sampleRate), kOutputBits, kOutputStreamBuffer);
      }))
    return -1;
  if (!written) fail("cannot write the rendering to " + outputWavPath);
  return static_cast<int>(rate);
}

void namConverterCloData(const juce::String& inputWavPath, const juce::String& outputWavPath,
                         const juce::String& modelPath, std::uint8_t* resultBuffer, CaptureControl& control,
                         const CaptureVariant& variant) {
  const auto block = captureBlock(inputWavPath, outputWavPath, modelPath, control, variant, false);
  if (block == nullptr) return;
  if (control.deliverUnlessStopped([&] { std::memcpy(resultBuffer, block->data(), block->size()); }))
    control.progress(-1, -1);
}

void namConverter(const juce::String& inputWavPath, const juce::String& outputWavPath, const juce::String& modelPath,
                  const juce::String& cloneFilePath, CaptureControl& control, const CaptureVariant& variant) {
  const StepLog step(variant.logSteps);
  step("inputFile;" + inputWavPath);
  const auto block = captureBlock(inputWavPath, outputWavPath, modelPath, control, variant, true);
  if (block == nullptr) return;
  bool written = false;
  const bool delivered = control.deliverUnlessStopped([&] {
    juce::FileOutputStream out{juce::File(cloneFilePath)};
    written = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() &&
              out.write(block->data(), block->size()) && (out.flush(), out.getStatus().wasOk());
  });
  if (!delivered) return;
  if (!written) {
    std::cerr << "Unable to open file for writing." << std::endl;
    fail("Unable to open file for writing: " + cloneFilePath);
  }
  control.progress(-1, -1);
}

}  // namespace zr
