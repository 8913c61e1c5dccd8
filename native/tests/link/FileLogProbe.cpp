// One process of the library: logs each argument as one entry, then exits.
//   --cache <folder>  the cache folder's base (XDG_CACHE_HOME), before any entry
//   --second <entry>  runs a second process of this program that logs <entry>
//                     and waits for its end, between this process's entries
#include <cstdlib>

#include "link/ZrFileLog.h"

namespace {

bool runSecondProcess(const juce::String& entry) {
  juce::ChildProcess second;
  const juce::String self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
  if (!second.start(juce::StringArray{self, entry}, 0)) return false;
  return second.waitForProcessToFinish(60'000) && second.getExitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const juce::String arg = juce::String::fromUTF8(argv[i]);
    if (arg == "--cache" && i + 1 < argc) {
#if !defined(_WIN32)
      ::setenv("XDG_CACHE_HOME", argv[++i], 1);
#else
      ++i;  // the Windows build's cache folder is the user's local application data
#endif
    } else if (arg == "--second" && i + 1 < argc) {
      if (!runSecondProcess(juce::String::fromUTF8(argv[++i]))) return 1;
    } else {
      zr::ZrFileLog::instance().Log(arg, i);
    }
  }
  return 0;
}
