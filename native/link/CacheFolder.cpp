#include "link/CacheFolder.h"

#if defined(_WIN32)
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "link/Utf8Text.h"
#include "link/WorkFiles.h"

namespace zr {
namespace {

constexpr const char* kFolderName = "ZrCache";

#if defined(_WIN32)

juce::String baseFolder() {
  return juce::File::getSpecialLocation(juce::File::windowsLocalAppData).getFullPathName();
}

bool makeSafeFolder(const juce::String& path) {
  juce::File folder(path);
  return folder.isDirectory() || folder.createDirectory().wasOk();
}

#else

juce::String baseFolder() {
  // A value that is not UTF-8 names no folder this library can write to
  // safely: it counts as unset.
  const auto usable = [](const char* value) { return value != nullptr && value[0] == '/' && isCheckedUtf8(value); };
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); usable(xdg)) return textFromOutside(xdg);
  if (const char* home = std::getenv("HOME"); usable(home)) return textFromOutside(home) + "/.cache";
  return {};
}

// A folder we may keep private files in: a real directory (not a symlink to
// one), owned by us; group and other access is removed.
bool isOwnPrivateFolder(const juce::String& path) {
  struct stat info {};
  if (::lstat(path.toRawUTF8(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if ((info.st_mode & 077) != 0 && ::chmod(path.toRawUTF8(), 0700) != 0) return false;
  return true;
}

bool makeSafeFolder(const juce::String& path) {
  juce::File parent = juce::File(path).getParentDirectory();
  if (!parent.isDirectory()) {
    // The base folder (~/.cache) may not exist on a fresh account.
    if (!parent.createDirectory().wasOk()) return false;
    ::chmod(parent.getFullPathName().toRawUTF8(), 0700);
  }
  if (::mkdir(path.toRawUTF8(), 0700) != 0 && errno != EEXIST) return false;
  return isOwnPrivateFolder(path);
}

#endif

}  // namespace

juce::String getCacheDicPath() {
  const juce::String base = baseFolder();
  if (base.isEmpty()) return {};
  const juce::String path = base + "/" + kFolderName;
  if (!makeSafeFolder(path)) return {};
  static std::once_flag swept;
  std::call_once(swept, [&path] { removeLeftWorkFiles(juce::File(path)); });
  return path;
}

juce::String getNamCacheDicPath() { return getCacheDicPath(); }

}  // namespace zr
