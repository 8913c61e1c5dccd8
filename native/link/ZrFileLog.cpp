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
  file_ = juce::File(folder + "/logfile.txt");
  // No buffer of its own: each entry reaches the file with its one write, so
  // a crash loses nothing already logged. No fsync either, as before.
  started_ = out_.start(file_);
  if (!started_) return;
  // The banner of JUCE's file logger, which the log has always started with.
  write(juce::String(juce::newLine) + "**********************************************************" + juce::newLine +
        "tavrin log" + juce::newLine + "Log started: " + juce::Time::getCurrentTime().toString(true, true) +
        juce::newLine);
}

ZrFileLog::~ZrFileLog() = default;

void ZrFileLog::write(const juce::String& entry) {
  const juce::ScopedLock scoped(lock_);
  if (!started_) return;
  const juce::String line = entry + juce::newLine;
  const char* utf8 = line.toRawUTF8();
  out_.append(utf8, std::strlen(utf8));
}

void ZrFileLog::Log(const juce::String& text, int /*level*/) {
  if ((mask_ & kMaskInfo) == 0) return;
  write(juce::Time::getCurrentTime().toString(true, true) + "     Mask:" + "DBGL_INFO:" + "\n" + text + "\n\n");
}

void ZrFileLog::LogPlain(const juce::String& text) { write(text); }

}  // namespace zr
