#pragma once
// Firmware images and files for the update tests.

#include "firmware/FirmwareImageBuilder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zr::test {

// Sections by old-protocol kind (0, 1, 2, 16) and boot parts (0x80, 0x81).
struct UpdateImage {
  std::map<int, ByteVector> kinds;
  std::map<int, ByteVector> bootParts;

  PlainImageSpec plainSpec() const;
  ByteVector plain() const;
  ByteVector container(bool compressed) const;
};

// Several sections, none a multiple of 128 bytes, one of more than 128
// frames of 128 bytes (the frame index wraps), and two boot parts.
UpdateImage multiSectionImage();

// A file in the test's own temporary folder, removed with the object.
class TempFirmwareFile {
public:
  explicit TempFirmwareFile(const ByteVector& bytes);
  ~TempFirmwareFile();
  TempFirmwareFile(const TempFirmwareFile&) = delete;
  TempFirmwareFile& operator=(const TempFirmwareFile&) = delete;

  const juce::File& file() const { return file_; }
  std::string path() const { return file_.getFullPathName().toStdString(); }

private:
  juce::File file_;
};

// The protocol lines the device logs for `frames` data frames.
std::vector<std::string> dataLines(std::size_t frames);

}  // namespace zr::test
