/*
 * Cuts the boot parts A and B of a firmware image into 1024-byte blocks and builds the
 * little-endian bodies of the info, block and end messages, each protected by 16-bit byte sums. It
 * also decides whether a device needs a boot update. The versions the device reports are compared
 * with those in an image header. That header is read on a worker thread with a large stack.
 */
#include "link/ZrBoot.h"

#include "link/ZrWorkerThread.h"
#include "common/ByteOrder.h"

#include <algorithm>

namespace zr {

namespace {

std::uint16_t sum16(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (const auto b : bytes)
    sum += b;
  // The sum wraps to 16 bits: bytes summing to 70000 give 4464.
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void addJob(std::vector<BootJob>& jobs, std::uint16_t partType, std::span<const std::uint8_t> part) {
  // An empty part gives no job, so makeBootJobs returns zero, one or two jobs.
  if (part.empty())
    return;
  BootJob job;
  job.info = MidiUpdateInfoTypeSub_::forPart(partType, part);
  for (std::size_t at = 0; at < part.size(); at += boot::kBlockSize) {
    MidiUpdateDataSub_ record;
    // The last block may be short; record.data starts zeroed, so its tail stays zero. A 2500-byte
    // part gives blocks of 1024, 1024 and 452 bytes.
    const auto n = std::min(boot::kBlockSize, part.size() - at);
    std::copy_n(part.begin() + static_cast<std::ptrdiff_t>(at), n, record.data.begin());
    job.records.push_back(record);
  }
  jobs.push_back(std::move(job));
}

}  // namespace

MidiUpdateInfoTypeSub_ MidiUpdateInfoTypeSub_::forPart(std::uint16_t partType, std::span<const std::uint8_t> part) {
  MidiUpdateInfoTypeSub_ info;
  info.partType = partType;
  // Rounds up: 2500 bytes give (2500 + 1023) / 1024 = 3 blocks.
  info.blockCount = static_cast<std::uint16_t>((part.size() + boot::kBlockSize - 1) / boot::kBlockSize);
  info.size = static_cast<std::uint32_t>(part.size());
  info.partSum = sum16(part);
  return info;
}

std::array<std::uint8_t, boot::kInfoSize> MidiUpdateInfoTypeSub_::getSendValues() const {
  std::array<std::uint8_t, boot::kInfoSize> out{};
  using namespace byte_order;
  writeLe16(out, 0, partType);
  writeLe16(out, 2, blockCount);
  writeLe32(out, 4, size);
  writeLe32(out, 8, 0);
  writeLe16(out, 12, partSum);
  // The info sum covers bytes 0..13, so it must be written after every other field.
  writeLe16(out, 14, sum16(std::span<const std::uint8_t>(out).first(14)));
  return out;
}

std::vector<std::uint8_t> MidiUpdateDataSub_::getSendValues() const {
  std::vector<std::uint8_t> out(data.begin(), data.end());
  out.resize(boot::kBlockBodySize);
  // The sum covers all 1024 bytes, including the zero fill of a short last block.
  byte_order::writeLe16(out, boot::kBlockSize, sum16(data));
  return out;
}

std::vector<std::uint8_t> BootJob::endBody() const {
  std::vector<std::uint8_t> out(boot::kEndSize);
  byte_order::writeLe16(out, 0, info.blockCount);
  out[2] = boot::kEndMark;
  out[3] = boot::kEndMark;
  return out;
}

std::vector<BootJob> makeBootJobs(const FirmwareImage& image) {
  std::vector<BootJob> jobs;
  addJob(jobs, boot::kPartTypeA, image.section(FirmwarePart::BootA));
  addJob(jobs, boot::kPartTypeB, image.section(FirmwarePart::BootB));
  return jobs;
}

bool bootPartIsNewer(int deviceMode, const std::array<int, 3>& deviceVersion, const BootVersion& fileVersion) {
  constexpr int kModeAlwaysTakeVersioned = 66;
  // Mode 66 with a versioned part counts as newer whatever the digits are.
  if (deviceMode == kModeAlwaysTakeVersioned && fileVersion.mark == firmware_layout::kBootVersionedMark)
    return true;
  for (std::size_t i = 0; i < 3; ++i) {
    // The file stores digits as bytes; reading them as signed makes 0xFF equal to -1, which is
    // older than a device's 0.
    const int file = static_cast<std::int8_t>(fileVersion.digits[i]);
    if (deviceVersion[i] != file)
      return deviceVersion[i] < file;
  }
  return false;
}

std::optional<FirmwareHeader> readBootCheckHeader(const juce::File& file) {
  if (!file.existsAsFile())
    return std::nullopt;
  // If reading or conversion fails, this default-constructed header is still returned; only a
  // missing file gives nothing.
  FirmwareHeader header;
  // The lambda captures header by reference; runAndWait blocks until the lambda is done, so the
  // local outlives it.
  ZrWorkerThread::runAndWait("BootCheck", kConversionThreadStack, [&] {
    const auto bytes = readFirmwareFile(file);
    if (!bytes)
      return;
    if (firmwareLayoutOf(bytes.value()) == FirmwareLayout::Container) {
      if (const auto image = convertFirmwareContainer(bytes.value()))
        header = image->header;
      return;
    }
    if (const auto own = streamGetFirmwareHeader(bytes.value()))
      header = own.value();
  });
  return header;
}

bool deviceNeedsBootUpdate(const std::array<std::int32_t, 8>& v, const FirmwareHeader& header) {
  return bootPartIsNewer(v[0], {v[1], v[2], v[3]}, header.bootAVersion()) ||
         bootPartIsNewer(v[4], {v[5], v[6], v[7]}, header.bootBVersion());
}

}  // namespace zr
