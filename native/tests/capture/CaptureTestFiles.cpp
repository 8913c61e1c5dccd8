#include "CaptureTestFiles.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "audio/CaptureTestSignal.h"
#include "link/CacheFolder.h"
#include "link/ZrFileLog.h"

namespace zr::test {

juce::File writeLinearModel(const juce::File& folder, const juce::String& name, const std::vector<float>& weights,
                            std::optional<double> sampleRate) {
  std::ostringstream json;
  json.precision(9);
  json << R"({"version": "0.5.4", "architecture": "Linear", "config": {"receptive_field": )" << weights.size()
       << R"(, "bias": false}, "weights": [)";
  for (std::size_t i = 0; i < weights.size(); ++i) json << (i > 0 ? ", " : "") << weights[i];
  json << "]";
  if (sampleRate) json << R"(, "sample_rate": )" << *sampleRate;
  json << "}";
  const juce::File file = folder.getChildFile(name);
  file.replaceWithText(json.str());
  return file;
}

juce::File writeLstmModel(const juce::File& folder, const juce::String& name, int hidden, float weight,
                          double sampleRate) {
  const long long weights = 4LL * hidden * (1 + hidden) + 4LL * hidden + 2LL * hidden + hidden + 1;
  std::ostringstream json;
  json << R"({"version": "0.5.4", "architecture": "LSTM", "config": {"input_size": 1, "hidden_size": )" << hidden
       << R"(, "num_layers": 1}, "sample_rate": )" << sampleRate << R"(, "weights": [)";
  for (long long i = 0; i < weights; ++i) json << (i > 0 ? "," : "") << weight;
  json << "]}";
  const juce::File file = folder.getChildFile(name);
  file.replaceWithText(json.str());
  return file;
}

juce::File captureSignalFile() {
  // Every test runs in a process of its own: the first one writes the file
  // (under a name of its own, then renamed, so that no process reads a
  // half-written file) and the others reuse it.
  static const juce::File file = [] {
    const juce::File f(ZR_CAPTURE_SIGNAL_FILE);
    if (!f.existsAsFile()) {
      const juce::File mine = f.getSiblingFile(f.getFileName() + "." + juce::Uuid().toString());
      // rename() replaces the target in one step; JUCE's move deletes it
      // first, and a process opening it in that gap would find no file.
      std::error_code error;
      if (writeCaptureTestSignal(mine))
        std::filesystem::rename(mine.getFullPathName().toStdString(), f.getFullPathName().toStdString(), error);
      if (mine.existsAsFile()) mine.deleteFile();
    }
    return f;
  }();
  return file;
}

std::string logText() {
  return ZrFileLog::instance().file().loadFileAsString().removeCharacters("\r").toStdString();
}

std::vector<std::string> wavsInTheCacheFolder() {
  std::vector<std::string> names;
  for (const juce::File& file : juce::File(getNamCacheDicPath()).findChildFiles(juce::File::findFiles, false, "*.wav"))
    names.push_back(file.getFileName().toStdString());
  return names;
}

}  // namespace zr::test
