#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "ProcessCacheFolder.h"
#include "link/CacheFolder.h"
#include "link/ZrFileLog.h"

namespace zr {
namespace {

class FileLog : public ::testing::Test {
protected:
  juce::TemporaryFile baseName;
  juce::File base;

  void SetUp() override {
    base = baseName.getFile();
    ASSERT_TRUE(base.createDirectory().wasOk());
  }
  void TearDown() override { base.deleteRecursively(); }

  // The probes' log: under `base`; in the Windows build the user's.
  juce::File logFile() const {
#if defined(_WIN32)
    return juce::File(getCacheDicPath()).getChildFile("logfile.txt");
#else
    return base.getChildFile("ZrCache/logfile.txt");
#endif
  }

  // Runs the probe (FileLogProbe.cpp) as its own process with the cache
  // under `base`.
  void runProbe(const std::vector<std::string>& arguments) {
    juce::StringArray command{ZR_FILE_LOG_PROBE, "--cache", base.getFullPathName()};
    for (const std::string& argument : arguments) command.add(juce::String::fromUTF8(argument.c_str()));
    juce::ChildProcess probe;
    ASSERT_TRUE(probe.start(command, 0));
    ASSERT_TRUE(probe.waitForProcessToFinish(60'000));
    ASSERT_EQ(probe.getExitCode(), 0u);
  }
};

TEST_F(FileLog, EntryHasTimeMaskLineTextAndBlankLines) {
  runProbe({"connectDevice"});
  const std::string text = logFile().loadFileAsString().toStdString();
  EXPECT_NE(text.find("tavrin log"), std::string::npos);
  EXPECT_NE(text.find("Log started: "), std::string::npos);
  // e.g. "5 Mar 2026 9:07:03pm     Mask:DBGL_INFO:\nconnectDevice\n\n" plus the logger's line break
  const std::regex entry(R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2}[ap]m     Mask:DBGL_INFO:\nconnectDevice\n\n\r?\n)");
  EXPECT_TRUE(std::regex_search(text, entry)) << text;
}

TEST_F(FileLog, EveryLevelIsWritten) {
  runProbe({"first", "second", "third"});
  const juce::String text = logFile().loadFileAsString();
  for (const char* entry : {"first", "second", "third"}) EXPECT_TRUE(text.contains(entry)) << entry;
}

TEST_F(FileLog, EachProcessStartsAFreshLog) {
  runProbe({"from the first run"});
  runProbe({"from the second run"});
  const juce::String text = logFile().loadFileAsString();
  EXPECT_FALSE(text.contains("from the first run"));
  EXPECT_TRUE(text.contains("from the second run"));
  EXPECT_EQ(text.indexOf("tavrin log"), text.lastIndexOf("tavrin log"));
}

// A second copy of the program starts the log afresh; the first one's
// entries from then on still reach the file (they went into the deleted
// file when each process wrote through the handle it opened at its start;
// in the Windows build the second copy could neither delete nor open the
// file the first one held).
TEST_F(FileLog, AProcessStartedMeanwhileKeepsTheFirstOnesLaterEntries) {
  runProbe({"first, before", "--second", "second", "first, after"});
  const juce::String text = logFile().loadFileAsString();
  EXPECT_FALSE(text.contains("first, before"));
  EXPECT_TRUE(text.contains("second"));
  EXPECT_TRUE(text.contains("first, after")) << text;
  EXPECT_LT(text.indexOf("second"), text.indexOf("first, after"));
  EXPECT_EQ(text.indexOf("tavrin log"), text.lastIndexOf("tavrin log"));
}

TEST_F(FileLog, AnEntryAfterTheFileWasDeletedStartsItAgain) {
  test::useProcessOwnCacheFolder();
  ZrFileLog& log = ZrFileLog::instance();
  log.Log("before the deletion");
  ASSERT_TRUE(log.file().deleteFile());
  log.Log("after the deletion");
  const juce::String text = log.file().loadFileAsString();
  EXPECT_TRUE(text.contains("after the deletion")) << text;
  EXPECT_FALSE(text.contains("before the deletion"));
}

TEST_F(FileLog, PlainEntriesShareTheRunningLog) {
  // In this process: the audio code's entries go to the same file without
  // starting it over.
  test::useProcessOwnCacheFolder();
  ZrFileLog& log = ZrFileLog::instance();
  log.Log("device entry");
  log.LogPlain("[NAMB] plain entry");
  log.Log("after plain");
  const juce::String text = log.file().loadFileAsString();
  EXPECT_TRUE(text.contains("device entry"));
  EXPECT_TRUE(text.contains("[NAMB] plain entry\r\n"));
  EXPECT_LT(text.indexOf("device entry"), text.indexOf("after plain"));
}

TEST_F(FileLog, ConcurrentFirstUseCreatesOneLoggerAndKeepsEveryEntry) {
  test::useProcessOwnCacheFolder();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 25; ++i) ZrFileLog::instance().Log("thread " + juce::String(t) + " entry " + juce::String(i));
    });
  for (auto& thread : threads) thread.join();
  const juce::String text = ZrFileLog::instance().file().loadFileAsString();
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(text.contains("thread " + juce::String(t) + " entry 24\n"));
}

#if defined(__linux__)
// Descriptors of this process open on `file`.
int descriptorsOpenOn(const juce::File& file) {
  namespace fs = std::filesystem;
  const fs::path target = fs::canonical(file.getFullPathName().toStdString());
  int count = 0;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const fs::path linked = fs::read_symlink(fd.path(), error);
    if (!error && linked == target) ++count;
  }
  return count;
}

TEST_F(FileLog, KeepsOneDescriptorOpenAcrossEntries) {
  // Opening the file for every entry cost a system-call round per line while
  // a device loads; the log holds one descriptor for the whole process.
  test::useProcessOwnCacheFolder();
  ZrFileLog& log = ZrFileLog::instance();
  log.Log("first entry");
  EXPECT_EQ(descriptorsOpenOn(log.file()), 1);
  for (int i = 0; i < 20; ++i) log.Log("entry " + juce::String(i));
  EXPECT_EQ(descriptorsOpenOn(log.file()), 1);
  EXPECT_TRUE(log.file().loadFileAsString().contains("entry 19\n"));
}
#endif

}  // namespace
}  // namespace zr
