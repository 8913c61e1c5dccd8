#pragma once
// The device's boot code as the old-protocol firmware updater meets it:
// answers the device query with its frame data size, the locations, the
// header, data frames and section ends with acknowledgements or refusals,
// the MCU id request and the jump. It rebuilds every section it receives
// from the frames and compares it byte for byte with the section the image
// holds for that location. Reads the frames itself, apart from the library.
//
//   query answer  F0 7E 48 01 01 <31 info bytes> h>>4 h&0F F7   (39 bytes)
//   location      F0 7E 48 7F k 7F F7  (refused: ... k 7E F7)
//   ack / refusal F0 7E 48 03 7F F7 / F0 7E 48 03 7E F7
//   MCU id        F0 7E 48 07 <4 id bytes> F7
//
// Thread safety: every member may be called from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zr::virt {

struct OldUpdateScript {
  enum class QueryAnswer { Normal, Short, ZeroSize };

  std::uint16_t frameDataSize = 128;
  bool silent = false;  // answers nothing at all
  int answerOnly = -1;  // answers only the first n messages (-1: all)
  QueryAnswer queryAnswer = QueryAnswer::Normal;
  bool refuseLocation = false;
  bool refuseHeader = false;
  int refuseDataFrameOnce = -1;  // the n-th data frame received (from 0) is refused once
  bool refuseEveryDataFrame = false;
  bool badMcuReply = false;      // answers the MCU id request with a refusal
};

class VirtualOldUpdateResponder {
public:
  using Frame = std::vector<std::uint8_t>;

  explicit VirtualOldUpdateResponder(OldUpdateScript script = {});

  // What each location (kind 0, 1, 2, 16) should receive.
  void expectSections(std::map<int, std::vector<std::uint8_t>> sections);
  // Called once the jump arrived, after its answer (none) is due; for the
  // virtual device to re-plug in normal mode.
  void setJumpHook(std::function<void()> hook);

  // One frame of the host; returns the frames the device answers with.
  std::vector<Frame> receive(std::span<const std::uint8_t> frame);

  // Every message received, in order: "query", "location 0", "header 1000 8",
  // "version V 2 4 7", "data 0", "end", "mcu", "jump", or "other ..." /
  // "bad data ..." for what the device could not take.
  std::vector<std::string> log() const;
  // The sections rebuilt from data frames, by the location they went to.
  std::map<int, std::vector<std::uint8_t>> rebuiltSections() const;
  // Sections whose rebuilt bytes differ from the image's, and other protocol
  // errors the device saw; empty when everything matched.
  std::vector<std::string> problems() const;
  bool jumped() const;

private:
  std::vector<Frame> handle(std::span<const std::uint8_t> m);
  void finishSection();

  mutable std::mutex mutex_;
  OldUpdateScript script_;
  std::map<int, std::vector<std::uint8_t>> expected_;
  std::function<void()> jumpHook_;

  std::vector<std::string> log_;
  std::map<int, std::vector<std::uint8_t>> rebuilt_;
  std::vector<std::string> problems_;
  int location_ = -1;
  std::uint32_t headerSize_ = 0;
  std::uint32_t headerFrames_ = 0;
  std::uint32_t framesTaken_ = 0;
  std::vector<std::uint8_t> current_;
  int dataFramesSeen_ = 0;
  int messagesSeen_ = 0;
  bool refusedOnce_ = false;
  bool jumped_ = false;
};

}  // namespace zr::virt
