/*
 * Checks getCacheDicPath against a throwaway XDG_CACHE_HOME: each test points the variable at a
 * fresh temporary folder, and TearDown restores the saved value and deletes the folder. The
 * expected result is ZrCache under that base, created, or reset, with mode 0700. An empty path is
 * expected when the name is a symlink, a plain file or a folder owned by another user. A relative
 * variable must not end up in the result.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "link/CacheFolder.h"

namespace zr {
namespace {

class CacheFolder : public ::testing::Test {
protected:
  juce::TemporaryFile baseName;
  juce::File base;
  std::string savedXdg;

  void SetUp() override {
    base = baseName.getFile();
    ASSERT_TRUE(base.createDirectory().wasOk());
    if (const char* xdg = std::getenv("XDG_CACHE_HOME")) savedXdg = xdg;
    ::setenv("XDG_CACHE_HOME", base.getFullPathName().toRawUTF8(), 1);
  }
  void TearDown() override {
    ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
    base.deleteRecursively();
  }

  juce::File expected() const { return base.getChildFile("ZrCache"); }

  static mode_t modeOf(const juce::File& file) {
    struct stat info {};
    ::lstat(file.getFullPathName().toRawUTF8(), &info);
    // lstat reports a symlink's own mode rather than its target's; only the permission bits are
    // kept.
    return info.st_mode & 0777;
  }
};

TEST_F(CacheFolder, MissingFolderIsCreatedPrivate) {
  EXPECT_EQ(getCacheDicPath(), expected().getFullPathName());
  EXPECT_TRUE(expected().isDirectory());
  EXPECT_EQ(modeOf(expected()), 0700u);
  // The second lookup must give the same folder.
  EXPECT_EQ(getNamCacheDicPath(), getCacheDicPath());
}

TEST_F(CacheFolder, MissingBaseFolderIsCreatedToo) {
  // Two levels that do not exist yet, so the lookup must create the base as well.
  const juce::File nested = base.getChildFile("fresh-account/.cache");
  ::setenv("XDG_CACHE_HOME", nested.getFullPathName().toRawUTF8(), 1);
  EXPECT_EQ(getCacheDicPath(), nested.getChildFile("ZrCache").getFullPathName());
}

TEST_F(CacheFolder, ExistingFolderOpenToOthersIsMadePrivate) {
  ASSERT_EQ(::mkdir(expected().getFullPathName().toRawUTF8(), 0777), 0);
  ::chmod(expected().getFullPathName().toRawUTF8(), 0777);
  EXPECT_EQ(getCacheDicPath(), expected().getFullPathName());
  EXPECT_EQ(modeOf(expected()), 0700u);
}

TEST_F(CacheFolder, SymlinkIsRefused) {
  const juce::File elsewhere = base.getChildFile("elsewhere");
  ASSERT_TRUE(elsewhere.createDirectory().wasOk());
  ASSERT_EQ(::symlink(elsewhere.getFullPathName().toRawUTF8(), expected().getFullPathName().toRawUTF8()), 0);
  EXPECT_TRUE(getCacheDicPath().isEmpty());
}

TEST_F(CacheFolder, PlainFileInTheWayIsRefused) {
  ASSERT_TRUE(expected().replaceWithText("x"));
  EXPECT_TRUE(getCacheDicPath().isEmpty());
}

TEST_F(CacheFolder, FolderOwnedBySomeoneElseIsRefused) {
  // Changing the owner needs root, so the test skips otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
  ASSERT_TRUE(expected().createDirectory().wasOk());
  ASSERT_EQ(::chown(expected().getFullPathName().toRawUTF8(), 65534, 65534), 0);
  EXPECT_TRUE(getCacheDicPath().isEmpty());
}

TEST_F(CacheFolder, RelativeXdgCacheHomeIsIgnored) {
  ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
  const juce::String path = getCacheDicPath();
  // Only checks that the relative value is not used, not which folder is used in its place.
  EXPECT_FALSE(path.contains("relative/cache"));
}

}  // namespace
}  // namespace zr
