#include "link/ZrFileLog.h"

#include "link/CacheFolder.h"

namespace zr {

ZrFileLog& ZrFileLog::instance() {
  // A function-local static is created once even when two threads log first
  // at the same moment.
  static ZrFileLog log;
  return log;
}

ZrFileLog::ZrFileLog() {
  const juce::String folder = getCacheDicPath();
  if (folder.isEmpty()) return;  // entries are lost; logging never fails an operation
  const juce::File file(folder + "/logfile.txt");
  if (file.existsAsFile()) file.deleteFile();
  logger_ = std::make_unique<juce::FileLogger>(file, "tavrin log", 0);
}

ZrFileLog::~ZrFileLog() = default;

void ZrFileLog::Log(const juce::String& text, int /*level*/) {
  if (logger_ == nullptr || (mask_ & kMaskInfo) == 0) return;
  logger_->logMessage(juce::Time::getCurrentTime().toString(true, true) + "     Mask:" + "DBGL_INFO:" +
                      "\n" + text + "\n\n");
}

void ZrFileLog::LogPlain(const juce::String& text) {
  if (logger_ != nullptr) logger_->logMessage(text);
}

juce::File ZrFileLog::file() const { return logger_ != nullptr ? logger_->getLogFile() : juce::File(); }

}  // namespace zr
