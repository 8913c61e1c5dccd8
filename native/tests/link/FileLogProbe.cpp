// Logs each argument as one entry, then exits: one process of the library.
#include "link/ZrFileLog.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) zr::ZrFileLog::instance().Log(juce::String::fromUTF8(argv[i]), i);
  return 0;
}
