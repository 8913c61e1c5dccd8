// Entry points that run the device's own code on the device's answers: its
// receive path and both firmware updaters, in virtual time.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteOrder.h"
#include "fuzz/FuzzInput.h"
#include "link/FirmwareImage.h"
#include "link/ReplyAssembler.h"
#include "link/SysExFrame.h"
#include "link/ZrBootUpdater.h"
#include "link/ZrDeviceConstants.h"
#include "link/ZrFirmware.h"
#include "link/ZrMIDIDevice.h"
#include "virtual/DetachedInputPort.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr::fuzz {

namespace {

namespace L = firmware_layout;

// What the device must never get from the library: a byte of 0x80 or more
// between F0 and F7.
void requireSevenBit(std::span<const std::uint8_t> frame) {
  // The first and last bytes (F0 and F7) are skipped. In a 5-byte frame only indices 1 to 3 are
  // checked.
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) require(frame[i] < 0x80, "7-bit frame bytes");
}

// A small plain image with two old-protocol sections and both boot parts,
// written once per process to a file of its own.
class UpdateImageFile {
public:
  UpdateImageFile() {
    // Six slots, two of them empty, holding 1730 section bytes after the header.
    const std::array<std::uint32_t, L::kSlotCount> sizes{300, 0, 130, 0, 1100, 200};
    std::uint32_t sectionBytes = 0;
    for (const auto size : sizes) sectionBytes += size;
    std::vector<std::uint8_t> image(L::kHeaderSize + sectionBytes, 0);
    byte_order::writeLe32(image, L::kMagicOffset, kFirmwareMagic);
    // The checked length counts from the section table through the last section byte.
    byte_order::writeLe32(image, L::kCheckedLengthOffset, static_cast<std::uint32_t>(L::kSectionTableOffset) + sectionBytes);
    byte_order::writeLe16(image, L::kVersionModeOffset, 3);
    // Section offsets are measured from the section table, not from the start of the file.
    std::uint32_t offset = L::kHeaderSize - L::kSectionTableOffset;
    for (std::size_t slot = 0; slot < L::kSlotCount; ++slot) {
      byte_order::writeLe32(image, L::kSectionTableOffset + slot * L::kSectionEntrySize, offset);
      byte_order::writeLe32(image, L::kSectionTableOffset + slot * L::kSectionEntrySize + 4, sizes[slot]);
      offset += sizes[slot];
    }
    // Fills section bodies with a non-constant pattern.
    for (std::size_t i = L::kHeaderSize; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    // The checksum covers the section table and bodies, so it is written last, after they are
    // filled.
    image[L::kChecksumOffset] = firmwareChecksum(std::span<const std::uint8_t>(image).subspan(L::kSectionTableOffset));
    file_ = juce::File::getSpecialLocation(juce::File::tempDirectory)
                .getNonexistentChildFile("zr-fuzz-image-" + juce::Uuid().toString(), ".bin");
    file_.replaceWithData(image.data(), image.size());
  }
  ~UpdateImageFile() { file_.deleteFile(); }
  const juce::File& file() const { return file_; }

private:
  juce::File file_;
};

const juce::File& updateImage() {
  // Built on first use and destroyed at process exit, which deletes the file.
  static const UpdateImageFile file;
  return file.file();
}

class ForwardingTimers final : public ZrMultiTimer {
public:
  explicit ForwardingTimers(ZrScheduler& scheduler) : ZrMultiTimer(scheduler) {}
  // Timers stop before `tick` and the base are torn down, so no callback runs on a half-destroyed
  // object.
  ~ForwardingTimers() override { stopAllTimers(); }
  // Every timer id goes to the same `tick`.
  void timerCallback(int) override {
    if (tick) tick();
  }
  std::function<void()> tick;
};

}  // namespace

void deviceReceivePath(Input bytes) {
  if (bytes.empty()) return;
  // The scheduler and virtual MIDI device are shared by all inputs; only the device object is new
  // for each input.
  static virt::VirtualScheduler scheduler;
  static virt::VirtualMidiDevice midi;
  ZrMIDIDevice device(1, scheduler);
  device.openOutput(midi, midi.outputs().at(0).identifier);
  device.openInput(midi, midi.inputs().at(0).identifier);
  // The first byte picks the device's state: update running, compression,
  // product.
  device.setUpdateState(bytes[0] % 3);
  device.setCompress((bytes[0] & 4) == 0);
  device.setProductId((bytes[0] & 8) == 0 ? std::string(ProductID_XW915) : std::string("98"));
  std::size_t replies = 0;
  device.setDataCallback([&](ZrMIDIDevice&, std::int32_t, std::unique_ptr<std::uint8_t[]> copy, std::int32_t length,
                             std::int32_t) {
    require(copy != nullptr && length >= 0, "a reply's copy");
    unsigned sum = 0;
    // Every byte of the copy is read, so any copy shorter than its stated length shows up.
    for (std::int32_t i = 0; i < length; ++i) sum += copy[static_cast<std::size_t>(i)];
    replies += sum + 1;
  });
  const virt::DetachedInputPort input(device.inputIdentifier());
  for (const Input message : splitMessages(bytes.subspan(1))) device.handleIncomingSysEx(input, message);
  // Stopped before `replies`, which the callback captures by reference, goes out of scope.
  device.stopDevice();
}

void oldProtocolUpdater(Input bytes) {
  virt::VirtualScheduler scheduler;
  // Each frame the updater sends must be 7-bit; the send is always reported as done.
  ZrFirmware firmware(scheduler, [](std::span<const std::uint8_t> frame) {
    requireSevenBit(frame);
    return true;
  });
  firmware.setProgressCallback([](int status, int done, int total, int kind) {
    require(status >= -1 && status <= 1 && kind == ZrFirmware::kProgressKind, "progress values");
    require(done >= 0 && done <= total, "frames done within the total");
  });
  // An image the updater refuses to load ends the input.
  if (!firmware.startLoad(updateImage())) return;
  firmware.waitForLoadStep();
  scheduler.advance(1);
  for (const auto& [delayMs, message] : timedMessages(bytes, 1)) {
    scheduler.advance(delayMs);
    firmware.handleMessage(message);
  }
  // Advances time by twice the full timeout, so any pending timeout fires before shutdown.
  scheduler.advance(ZrFirmware::kTimeoutTicks * ZrFirmware::kTimerIntervalMs * 2);
  firmware.shutdown();
}

void bootUpdater(Input bytes) {
  virt::VirtualScheduler scheduler;
  ForwardingTimers timers(scheduler);
  std::atomic<int> updateState{kUpdateIdle};
  ZrBootUpdater boot(
      scheduler, timers, updateState,
      [](ZrMIDIMessage& message) {
        std::vector<std::uint8_t> frame;
        const int result = message.takeNextChunk(frame);
        requireSevenBit(frame);
        return result;
      },
      [](int status, int, int, int kind) {
        require(status >= -1 && status <= 1 && kind == boot::kProgressKind, "progress values");
      });
  // Set after `boot` exists, since the timers call into it.
  timers.tick = [&boot] { boot.timerTick(); };
  if (boot.start(updateImage()) != 0) return;
  boot.waitForLoadStep();
  scheduler.advance(1);
  ReplyAssembler assembler;
  for (const auto& [delayMs, message] : timedMessages(bytes, ZrBootUpdater::kTimerIntervalMs)) {
    scheduler.advance(delayMs);
    // Drops what is not a device frame, as the device's receive path does before reassembly.
    if (!isDeviceFrame(message)) continue;
    const ReceiveResult result = assembler.handle(message, true, true);
    if (const auto* ack = std::get_if<BootAcknowledgement>(&result)) boot.handleACK(ack->code, ack->status);
  }
  // Three full acknowledgement timeouts, so an update left waiting gives up before shutdown.
  scheduler.advance(std::int64_t{ZrBootUpdater::kAckTimeoutTicks} * ZrBootUpdater::kTimerIntervalMs * 3);
  boot.shutdown();
  // However the input ends, shutdown must leave the update state idle.
  require(updateState.load() == kUpdateIdle, "the wire given back");
  // `timers` outlives `boot`, so clearing `tick` keeps a late timer callback from reaching the
  // destroyed updater.
  timers.tick = nullptr;
}

}  // namespace zr::fuzz
