#pragma once
// The native library's one process log, "logfile.txt" in the cache folder.
//
// Thread safety: instance() and every member may be called from any thread;
// entries are serialised by the log's own lock.

#include <juce_core/juce_core.h>

#include "link/SharedLogFile.h"

namespace zr {

class ZrFileLog {
public:
  // Created on the first call; the first creation in a process starts the
  // file afresh. Copies of the program that run at the same time all write
  // into that one file (link/SharedLogFile.h).
  static ZrFileLog& instance();

  // Writes one entry (time, mask line, text). The level selects nothing:
  // every entry is written.
  void Log(const juce::String& text, int level = 0);

  // Writes `text` alone, for the audio code's logger name, which shares this
  // file instead of starting it over.
  void LogPlain(const juce::String& text);

  juce::File file() const { return file_; }

  ZrFileLog(const ZrFileLog&) = delete;
  ZrFileLog& operator=(const ZrFileLog&) = delete;

private:
  ZrFileLog();
  ~ZrFileLog();

  // Appends `entry` and the line break as one write.
  void write(const juce::String& entry);

  static constexpr int kMaskAll = 127;
  static constexpr int kMaskInfo = 0x40;

  int mask_ = kMaskAll;
  juce::File file_;
  juce::CriticalSection lock_;
  bool started_ = false;
  SharedLogFile out_;
};

}  // namespace zr
