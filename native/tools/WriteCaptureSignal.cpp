// Build step: writes the capture test signal to the path given, where the
// program finds it among its assets.

#include <iostream>

#include "audio/CaptureTestSignal.h"

int main(int argc, char** argv) {
  if (argc != 2 || !juce::File::isAbsolutePath(argv[1])) {
    std::cerr << "usage: zr_write_capture_signal ABSOLUTE_PATH.wav\n";
    return 2;
  }
  if (!zr::writeCaptureTestSignal(juce::File(juce::String::fromUTF8(argv[1])))) {
    std::cerr << "zr_write_capture_signal: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
