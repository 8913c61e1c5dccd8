// Another copy of the program at the IR import's first step: its own
// library converts the WAV file named by the argument (getNormalWav, in the
// cache folder that XDG_CACHE_HOME names) and prints the converted file's
// path. The file stays where the library wrote it, as it does while that
// copy has not read it back yet.
#include <cstdio>

#include "ZrUSBTools.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* converted = getNormalWav(argv[1]);
  if (converted == nullptr) return 1;
  std::puts(converted);
  return 0;
}
