/*
 * Builds the firmware images and helpers that the update tests share. UpdateImage puts
 * old-protocol kinds and boot parts either into the fixed slots of the plain layout or into a
 * container of typed sections, compressed or not; multiSectionImage is the standard image.
 * TempFirmwareFile writes the bytes to a uniquely named temporary file and deletes it on
 * destruction. UpdateRecorder holds answers a test sink queues until deliver hands them on one at
 * a time, and records progress reports with their virtual times, all under one mutex.
 */
#include "update/UpdateTestSupport.h"

namespace zr::test {

namespace {

// Old-protocol kind -> image slot; boot part type -> slot.
constexpr std::array<std::pair<int, int>, 6> kSlotOf{
    {{0, 0}, {16, 1}, {1, 2}, {2, 3}, {0x80, 4}, {0x81, 5}}};
// Old-protocol kind -> container section type.
int containerTypeOf(int kindOrPart) {
  switch (kindOrPart) {
    case 16: return 16;
    case 0x80: return 32;
    case 0x81: return 33;
    default: return kindOrPart;
  }
}

}  // namespace

// Empty sections are still placed into their slots here, unlike container, which leaves them out.
PlainImageSpec UpdateImage::plainSpec() const {
  PlainImageSpec layout;
  for (const auto& [key, slot] : kSlotOf) {
    const auto& source = key >= 0x80 ? bootParts : kinds;
    if (const auto it = source.find(key); it != source.end())
      layout.slotSections[static_cast<std::size_t>(slot)] = it->second;
  }
  return layout;
}

ByteVector UpdateImage::plain() const { return buildPlainImage(plainSpec()); }

ByteVector UpdateImage::container(bool compressed) const {
  std::vector<TypedSection> sections;
  // Records out of slot order on purpose: the conversion sorts them.
  for (const int key : {16, 2, 0, 1, 0x81, 0x80}) {
    const auto& source = key >= 0x80 ? bootParts : kinds;
    // Missing or empty sections get no record.
    if (const auto it = source.find(key); it != source.end() && !it->second.empty())
      sections.push_back({static_cast<std::uint8_t>(containerTypeOf(key)), it->second});
  }
  return buildContainer(containerOf(sections, compressed));
}

UpdateImage multiSectionImage() {
  UpdateImage image;
  image.kinds[0] = patternBytes(1000, 1);
  image.kinds[1] = patternBytes(20000, 2);  // 157 frames of 128 bytes
  // 129 bytes make one full frame of 128 and a last frame holding a single byte.
  image.kinds[2] = patternBytes(129, 3);
  image.kinds[16] = patternBytes(300, 4);
  image.bootParts[0x80] = patternBytes(1025, 5);
  image.bootParts[0x81] = patternBytes(3000, 6);
  return image;
}

TempFirmwareFile::TempFirmwareFile(const ByteVector& bytes) {
  // Test processes run side by side: a name that is merely free now may be
  // taken by another process before this one writes it.
  file_ = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("zr-update-test-" + juce::Uuid().toString(), ".bin");
  file_.replaceWithData(bytes.data(), bytes.size());
}

// The file is removed when the object goes out of scope.
TempFirmwareFile::~TempFirmwareFile() { file_.deleteFile(); }

// Frame numbers as the device logs them, modulo 128: frame 130 shows as data 2.
std::vector<std::string> dataLines(std::size_t frames) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < frames; ++i)
    lines.push_back("data " + std::to_string(i % 128));
  return lines;
}

void UpdateRecorder::queueAnswers(std::vector<std::vector<std::uint8_t>> answers) {
  std::lock_guard lock(mutex_);
  for (auto& answer : answers) pending_.push_back(std::move(answer));
}

// The lock is released before take runs, so take may queue new answers without deadlock; the loop
// picks those up too and returns only when the queue is empty.
void UpdateRecorder::deliver(const std::function<void(const std::vector<std::uint8_t>&)>& take) {
  for (;;) {
    std::vector<std::uint8_t> frame;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      frame = std::move(pending_.front());
      pending_.pop_front();
    }
    take(frame);
  }
}

// The time is stored index-aligned with the report, so reportTimes()[i] belongs to reports()[i].
void UpdateRecorder::report(const Report& values, std::int64_t timeMs) {
  std::lock_guard lock(mutex_);
  reports_.push_back(values);
  reportTimes_.push_back(timeMs);
}

std::vector<Report> UpdateRecorder::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::vector<std::int64_t> UpdateRecorder::reportTimes() const {
  std::lock_guard lock(mutex_);
  return reportTimes_;
}

// Drops progress reports (first value 1), leaving completions and failures.
std::vector<Report> UpdateRecorder::finalReports() const {
  std::vector<Report> out;
  for (const auto& r : reports())
    if (r[0] != 1) out.push_back(r);
  return out;
}

}  // namespace zr::test
