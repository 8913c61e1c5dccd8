// The processes' working files in the cache folder: what a process removes
// of its own, and what the next start removes of what others left.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "TestFolder.h"
#include "link/CacheFolder.h"
#include "link/WorkFiles.h"

namespace zr {
namespace {

// An id no system hands out now (Linux stops at 2^22).
constexpr std::int64_t kEnded = 1'073'741'800;

juce::String own(const juce::String& name) { return "work-" + juce::String(currentProcessId()) + "-" + name; }
juce::String ended(const juce::String& name) { return "work-" + juce::String(kEnded) + "-" + name; }

class WorkFiles : public ::testing::Test {
protected:
  // A file of `folder`, last written `hoursAgo`.
  juce::File add(const juce::String& name, double hoursAgo = 0.0) const {
    const juce::File file = folder.addText(name, "samples");
    if (hoursAgo > 0.0) file.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::hours(hoursAgo));
    return file;
  }

  test::TestFolder folder;
};

TEST(ProcessRuns, ThisOneRunsAndAnUnusedIdDoesNot) {
  EXPECT_TRUE(processRuns(currentProcessId()));
  EXPECT_FALSE(processRuns(kEnded));
}

struct LeftCase {
  juce::String name;
  double hoursAgo;
  bool removed;
};

TEST_F(WorkFiles, TheStartRemovesWhatEndedProcessesLeftAndNothingElse) {
  const double old = static_cast<double>(kLeftWorkFileAgeHours) + 1.0;
  const std::vector<LeftCase> cases = {
      {ended("capture-48000.wav"), 0.0, true},   // a crashed run's
      {ended("anything"), 0.0, true},
      {own("capture-48000.wav"), 0.0, false},    // a running process's
      {own("capture-44100.wav"), old, true},     // its id taken again since
      {"48000.wav", old, true},                  // from before the ids
      {"44100.5.wav", old, true},
      {"96000.wav", 0.0, false},                 // an older copy may be capturing
      {"Temporary.wav", old, true},              // the converted IR's, from before the ids
      {"Temporary.txt", old, false},             // not a working file
      {"logfile.txt", old, false},
      {"work-12x-capture-48000.wav", old, false},
      {"work--capture-48000.wav", old, false},
      {"my-" + ended("capture-48000.wav"), old, false},
      {".wav", old, false},
  };
  for (const LeftCase& c : cases) add(c.name, c.hoursAgo);
  removeLeftWorkFiles(folder.path());
  for (const LeftCase& c : cases) EXPECT_EQ(folder.file(c.name).exists(), !c.removed) << c.name;
}

TEST_F(WorkFiles, AProcessRemovesItsOwnFilesOfOneKindOnly) {
  add(own("capture-48000.wav"));
  add(own("capture-16000.wav"));
  add(own("other-1.wav"));
  add(ended("capture-48000.wav"));
  removeOwnWorkFiles(folder.path(), "capture-");
  EXPECT_FALSE(folder.file(own("capture-48000.wav")).exists());
  EXPECT_FALSE(folder.file(own("capture-16000.wav")).exists());
  EXPECT_TRUE(folder.file(own("other-1.wav")).exists());
  EXPECT_TRUE(folder.file(ended("capture-48000.wav")).exists());
}

#if !defined(_WIN32)
TEST_F(WorkFiles, ASymlinkWithAWorkingFilesNameIsLeftAndSoIsWhatItNames) {
  test::TestFolder elsewhere;
  const juce::File target = elsewhere.addText(ended("capture-48000.wav"), "not ours");
  for (const juce::String& name : {ended("capture-48000.wav"), own("capture-48000.wav")})
    ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), folder.file(name).getFullPathName().toRawUTF8()), 0);
  removeLeftWorkFiles(folder.path());
  removeOwnWorkFiles(folder.path(), "capture-");
  EXPECT_TRUE(target.existsAsFile());
  EXPECT_TRUE(folder.file(ended("capture-48000.wav")).isSymbolicLink());
  EXPECT_TRUE(folder.file(own("capture-48000.wav")).isSymbolicLink());
}
#endif

// A crash leaves a capture's files; the next copy of the program to start
// removes them, and leaves those of copies still running.
TEST(WorkFilesAtStart, TheLibrarysFirstUseOfTheCacheFolderRemovesACrashedRunsFiles) {
  test::TestFolder base;
#if defined(_WIN32)
  const juce::File cache(getCacheDicPath());  // the user's, as the probe's
#else
  const juce::File cache = base.file("ZrCache");
  ASSERT_TRUE(cache.createDirectory().wasOk());
#endif
  const juce::File crashed = cache.getChildFile(ended("capture-48000.wav"));
  const juce::File running = cache.getChildFile(own("capture-48000.wav"));
  ASSERT_TRUE(crashed.replaceWithText("samples") && running.replaceWithText("samples"));
  juce::ChildProcess probe;
  ASSERT_TRUE(probe.start(juce::StringArray{ZR_FILE_LOG_PROBE, "--cache", base.path().getFullPathName(), "started"}, 0));
  ASSERT_TRUE(probe.waitForProcessToFinish(60'000));
  ASSERT_EQ(probe.getExitCode(), 0u);
  EXPECT_FALSE(crashed.exists());
  EXPECT_TRUE(running.existsAsFile());
  running.deleteFile();
}

}  // namespace
}  // namespace zr
