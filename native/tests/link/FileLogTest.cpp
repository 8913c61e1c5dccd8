#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "ProcessCacheFolder.h"
#include "link/ZrFileLog.h"

extern char** environ;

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

  juce::File logFile() const { return base.getChildFile("ZrCache/logfile.txt"); }

  // Runs the probe as its own process with the cache under `base`.
  void runProbe(std::vector<std::string> entries) {
    std::vector<std::string> env = {"XDG_CACHE_HOME=" + base.getFullPathName().toStdString()};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp, argv = {const_cast<char*>(ZR_FILE_LOG_PROBE)};
    for (auto& e : env) envp.push_back(e.data());
    for (auto& a : entries) argv.push_back(a.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, ZR_FILE_LOG_PROBE, nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

// Descriptors of this process open on `file` (the tests run on Linux only).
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

}  // namespace
}  // namespace zr
