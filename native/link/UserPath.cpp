/*
 * Turns host paths into juce::File objects, resolving relative ones against the current working
 * directory.
 */
#include "link/UserPath.h"

#include "link/Utf8Text.h"

namespace zr {

juce::File fileFromUserPath(const juce::String& path) {
  return juce::File::isAbsolutePath(path) ? juce::File(path)
                                          : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

juce::File fileFromHostPath(const char* path) {
  // Checked before conversion, so ill-formed bytes reject the whole path instead of being
  // replaced.
  if (path == nullptr || *path == '\0' || !isCheckedUtf8(path)) return {};
  return fileFromUserPath(textFromOutside(path));
}

}  // namespace zr
