#pragma once
// Firmware images and files for the update tests.

#include "firmware/FirmwareImageBuilder.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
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

// Progress values (status, done, total, protocol) of one report.
using Report = std::array<int, 4>;

// What passes between an updater and a device responder in a test: the
// device's answers waiting to be handed to the updater, and the updater's
// progress reports with their virtual times.
//
// Thread safety: any thread (the updaters report from their load threads).
class UpdateRecorder {
public:
  void queueAnswers(std::vector<std::vector<std::uint8_t>> answers);
  // Hands every waiting answer to `take`, in order, outside the lock.
  void deliver(const std::function<void(const std::vector<std::uint8_t>&)>& take);

  void report(const Report& values, std::int64_t timeMs);
  std::vector<Report> reports() const;
  std::vector<std::int64_t> reportTimes() const;
  // The reports that end an update (every status but progress).
  std::vector<Report> finalReports() const;

private:
  mutable std::mutex mutex_;
  std::deque<std::vector<std::uint8_t>> pending_;
  std::vector<Report> reports_;
  std::vector<std::int64_t> reportTimes_;
};

// The protocol lines the device logs for `frames` data frames.
std::vector<std::string> dataLines(std::size_t frames);

}  // namespace zr::test
