#include "link/UserPath.h"

namespace zr {

juce::File fileFromUserPath(const juce::String& path) {
  return juce::File::isAbsolutePath(path) ? juce::File(path)
                                          : juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

}  // namespace zr
