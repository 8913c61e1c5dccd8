// The old-protocol updater against the virtual device's boot code, in
// virtual time: replies are delivered between scheduler steps, as the MIDI
// input thread would deliver them.

#include "link/OldProtocolFrames.h"
#include "link/ZrFirmware.h"
#include "update/UpdateTestSupport.h"
#include "virtual/VirtualOldUpdateResponder.h"
#include "virtual/VirtualScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace zr {
namespace {

using test::ByteVector;
using test::dataLines;
using test::TempFirmwareFile;
using test::UpdateImage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test::Report;
// Log line the virtual device writes for each version check it receives; sectionLines expects it
// right after a section's header and again after its end.
const std::string kVersion = "version V 2 4 7";

// Joins one ZrFirmware to a virtual old-protocol device and a virtual scheduler. Frames the
// updater sends reach the device at once. The device's answers are only queued in the recorder and
// are handed back by deliver, so the updater never gets an answer from inside its own send.
class OldHarness {
public:
  // The progress callback stamps each report with virtual time, which the timeout tests compare
  // against multiples of the 33 ms tick.
  explicit OldHarness(virt::OldUpdateScript script = {}) : device(script) {
    firmware.setProgressCallback(
        [this](int s, int a, int b, int c) { recorder.report({s, a, b, c}, scheduler.nowMs()); });
  }

  // Tells the device which bytes each section must rebuild to, so rebuiltSections and problems can
  // be checked after the run.
  void expect(const UpdateImage& image) {
    std::map<int, std::vector<std::uint8_t>> sections(image.kinds.begin(), image.kinds.end());
    device.expectSections(sections);
  }

  // waitForLoadStep blocks until the loader has read the file, so the first run step starts from
  // the update's hand-over instead of racing the read. The ASSERT only leaves this helper, not the
  // calling test.
  void start(const juce::File& file) {
    ASSERT_TRUE(firmware.startLoad(file));
    firmware.waitForLoadStep();
  }

  // Moves virtual time on millisecond by millisecond, delivering the
  // device's answers after each step.
  void run(std::int64_t ms) {
    // Steps are 1 ms apart, so an answer is delivered no later than the millisecond after the
    // frame it answers.
    for (std::int64_t t = 0; t < ms; ++t) {
      scheduler.advance(1);
      deliver();
    }
  }

  // Hands every queued answer to the updater; answers queued while one is being handled are
  // delivered in the same call, because UpdateRecorder::deliver loops until its queue is empty.
  void deliver() {
    recorder.deliver([this](const std::vector<std::uint8_t>& frame) { firmware.handleMessage(frame); });
  }

  std::vector<Report> reportsCopy() const { return recorder.reports(); }
  std::vector<Report> finalReports() const { return recorder.finalReports(); }

  virt::VirtualScheduler scheduler;
  virt::VirtualOldUpdateResponder device;
  test::UpdateRecorder recorder;
  std::mutex mutex;  // guards what the sink records
  // Virtual send time of each frame, index-aligned with sentFrames; the pause check compares
  // neighbouring entries.
  std::vector<std::int64_t> sentTimes;
  std::vector<std::vector<std::uint8_t>> sentFrames;
  // When false, the sink returns false without passing the frame to the device or recording it.
  bool sinkWorks = true;
  // Declared last, so the members the sink uses (scheduler, device, recorder and mutex) are built
  // before it and destroyed after it.
  ZrFirmware firmware{scheduler,
                      [this](std::span<const std::uint8_t> frame) {
                        if (!sinkWorks)
                          return false;
                        // The device's answers are queued before the frame is recorded; the lock
                        // covers only the two send records, because the recorder locks its own
                        // mutex.
                        recorder.queueAnswers(device.receive(frame));
                        std::lock_guard lock(mutex);
                        sentTimes.push_back(scheduler.nowMs());
                        sentFrames.emplace_back(frame.begin(), frame.end());
                        return true;
                      }};
};

// Expected device log for one non-empty section: its location, a header with byte size and frame
// count, a version check, one data line per frame, the end, and a second version check.
std::vector<std::string> sectionLines(int kind, std::size_t size, std::size_t frames) {
  std::vector<std::string> lines{"location " + std::to_string(kind),
                                 "header " + std::to_string(size) + " " + std::to_string(frames), kVersion};
  const auto data = dataLines(frames);
  lines.insert(lines.end(), data.begin(), data.end());
  lines.push_back("end");
  lines.push_back(kVersion);
  return lines;
}

// Expected log of a full update with h data bytes per frame, kinds in the order 0, 1, 2, 16.
// Frames are rounded up: with h = 128, kind 0 (1000 bytes) needs 8 and kind 2 (129 bytes) needs 2.
// at() throws unless the image holds all four kinds.
std::vector<std::string> completeExchange(const UpdateImage& image, std::size_t h) {
  std::vector<std::string> lines{"query"};
  for (const int kind : {0, 1, 2, 16}) {
    const auto size = image.kinds.at(kind).size();
    const auto more = sectionLines(kind, size, (size + h - 1) / h);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  lines.push_back("mcu");
  lines.push_back("jump");
  return lines;
}

// Which file layout the complete update reads: plain, or a container that is compressed or not.
struct LayoutCase {
  const char* name;
  bool container;
  bool compressed;
};

class OldProtocolComplete : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(OldProtocolComplete, UpdateSendsEverySectionAndTheDeviceRebuildsThemExactly) {
  const auto image = test::multiSectionImage();
  // The same sections in every layout, so the expected exchange and reports do not depend on the
  // parameter.
  const auto bytes = GetParam().container ? image.container(GetParam().compressed) : image.plain();
  TempFirmwareFile file(bytes);
  OldHarness h;
  h.expect(image);
  h.start(file.file());
  h.run(2500);

  EXPECT_EQ(h.device.log(), completeExchange(image, 128));
  EXPECT_THAT(h.device.problems(), IsEmpty());
  ASSERT_TRUE(h.device.jumped());
  for (const int kind : {0, 1, 2, 16})
    EXPECT_EQ(h.device.rebuiltSections().at(kind), image.kinds.at(kind)) << "kind " << kind;

  // One progress report per frame sent, counting the frames acknowledged
  // before it, then the completion with every frame done.
  const int total = 8 + 157 + 2 + 3;
  // The 1000, 20000, 129 and 300 bytes of kinds 0, 1, 2 and 16 give 8, 157, 2 and 3 frames of 128,
  // so total is 170. Every report of this updater carries 2 as its fourth value.
  const auto reports = h.reportsCopy();
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(total) + 1);
  for (int i = 0; i < total; ++i)
    EXPECT_EQ(reports[static_cast<std::size_t>(i)], (Report{1, i, total, 2}));
  EXPECT_EQ(reports.back(), (Report{0, total, total, 2}));
  // After every version check the device gets 200 ms before anything more
  // goes out.
  int versionChecks = 0;
  // Byte 3 holds the command. The loop stops one frame short because the last frame has no
  // successor to time against.
  for (std::size_t i = 0; i + 1 < h.sentFrames.size(); ++i) {
    if (h.sentFrames[i][3] != old_protocol::kCmdVersionCheck)
      continue;
    ++versionChecks;
    EXPECT_EQ(h.sentTimes[i + 1] - h.sentTimes[i], ZrFirmware::kVersionCheckPauseMs) << "frame " << i;
  }
  // Two checks per section, one after the header and one after the end, for four sections.
  EXPECT_EQ(versionChecks, 8);
  EXPECT_EQ(h.firmware.status().step, ZrFirmware::JumpSent);
  EXPECT_EQ(h.firmware.status().fromContainer, GetParam().container);

  // The extra 100 ms give a timer that was still running time to show it.
  h.run(100);
  EXPECT_FALSE(h.firmware.isTimerRunning(ZrFirmware::kTimerId));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OldProtocolComplete,
                         ::testing::Values(LayoutCase{"Plain", false, false}, LayoutCase{"Container", true, false},
                                           LayoutCase{"CompressedContainer", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OldProtocolUpdater, OddFrameDataSizeStillRebuildsEverySection) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  virt::OldUpdateScript script;
  // The device announces 37 data bytes per frame, and the updater adopts that size. 37 divides
  // none of the section sizes, so every section ends in a short frame; kind 1 needs 541 frames,
  // which wraps the logged frame number several times.
  script.frameDataSize = 37;
  OldHarness h(script);
  h.expect(image);
  h.start(file.file());
  h.run(2500);
  EXPECT_EQ(h.device.log(), completeExchange(image, 37));
  EXPECT_THAT(h.device.problems(), IsEmpty());
  EXPECT_EQ(h.finalReports().back()[0], 0);
}

TEST(OldProtocolUpdater, SilentDeviceGetsTenQueriesAndTheUpdateFailsAfterThreePointThreeSeconds) {
  TempFirmwareFile file(test::multiSectionImage().plain());
  virt::OldUpdateScript script;
  script.silent = true;
  OldHarness h(script);
  h.start(file.file());
  // Ten queries fall in the first 100 ticks of 33 ms. The failure comes on tick 101, at 101 * 33 =
  // 3333 ms, so nothing is reported by 3300 ms.
  h.run(3300);
  EXPECT_EQ(h.device.log(), std::vector<std::string>(10, "query"));
  EXPECT_THAT(h.reportsCopy(), IsEmpty());
  h.run(100);
  EXPECT_THAT(h.reportsCopy(), ElementsAre(Report{-1, 0, 0, 2}));
  EXPECT_EQ(h.recorder.reportTimes().front(), 101 * 33);
  EXPECT_EQ(h.firmware.status().step, ZrFirmware::Idle);
  // The timer does not tick on after the failure.
  EXPECT_FALSE(h.firmware.isTimerRunning(ZrFirmware::kTimerId));
  EXPECT_EQ(h.device.log().size(), 10u);
}

TEST(OldProtocolUpdater, QueryAnswerThatIsTooShortOrAnnouncesNoFrameSizeIsNotTaken) {
  // Short is below the minimum answer length and ZeroSize announces a frame size of 0. Both are
  // ignored like silence, so the same ten queries and the same failure follow.
  for (const auto answer : {virt::OldUpdateScript::QueryAnswer::Short, virt::OldUpdateScript::QueryAnswer::ZeroSize}) {
    TempFirmwareFile file(test::multiSectionImage().plain());
    virt::OldUpdateScript script;
    script.queryAnswer = answer;
    OldHarness h(script);
    h.start(file.file());
    // 3400 ms covers the failure at 3333 ms.
    h.run(3400);
    EXPECT_EQ(h.device.log(), std::vector<std::string>(10, "query"));
    EXPECT_THAT(h.reportsCopy(), ElementsAre(Report{-1, 0, 0, 2}));
  }
}

struct RefusalCase {
  const char* name;
  virt::OldUpdateScript script;
  std::vector<std::string> exchange;
};

class OldProtocolRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(OldProtocolRefusal, EndsTheUpdateWithFailureAndSendsNothingMore) {
  UpdateImage image;
  // One 300-byte section (three frames of 128) and three empty ones, so each refusal case has a
  // short exchange.
  image.kinds = {{0, test::patternBytes(300, 1)}, {1, {}}, {2, {}}, {16, {}}};
  TempFirmwareFile file(image.plain());
  OldHarness h(GetParam().script);
  h.expect(image);
  h.start(file.file());
  h.run(4000);
  // Each case's expected log ends at the step the device refuses; nothing further is sent.
  EXPECT_EQ(h.device.log(), GetParam().exchange);
  // The failure is reported exactly once, with no completion after it.
  EXPECT_EQ(h.finalReports().size(), 1u);
  EXPECT_EQ(h.finalReports().front()[0], -1);
  EXPECT_FALSE(h.device.jumped());
  EXPECT_FALSE(h.firmware.isTimerRunning(ZrFirmware::kTimerId));
}

// Builds a default script with one change applied; the captureless lambdas in the cases convert to
// this function pointer.
virt::OldUpdateScript scriptWith(void (*change)(virt::OldUpdateScript&)) {
  virt::OldUpdateScript s;
  change(s);
  return s;
}

// EveryFrameRefused sends frame 0 six times before the update fails. In BadMcuReply, kinds 1, 2
// and 16 are empty: after location 1 the updater sends end and mcu, and the bad reply to mcu ends
// the update.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldProtocolRefusal,
    ::testing::Values(
        RefusalCase{"LocationRefused", scriptWith([](auto& s) { s.refuseLocation = true; }), {"query", "location 0"}},
        RefusalCase{"HeaderRefused",
                    scriptWith([](auto& s) { s.refuseHeader = true; }),
                    {"query", "location 0", "header 300 3"}},
        RefusalCase{"EveryFrameRefused",
                    scriptWith([](auto& s) { s.refuseEveryDataFrame = true; }),
                    {"query", "location 0", "header 300 3", kVersion, "data 0", "data 0", "data 0", "data 0", "data 0",
                     "data 0"}},
        RefusalCase{"BadMcuReply",
                    scriptWith([](auto& s) { s.badMcuReply = true; }),
                    {"query", "location 0", "header 300 3", kVersion, "data 0", "data 1", "data 2", "end", kVersion,
                     "location 1", "end", "mcu"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OldProtocolUpdater, RefusedFrameIsSentAgainAndTheUpdateCompletes) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  virt::OldUpdateScript script;
  // The device refuses the first data frame numbered 5 it receives, and only that one.
  script.refuseDataFrameOnce = 5;
  OldHarness h(script);
  h.expect(image);
  h.start(file.file());
  h.run(2500);
  auto expected = completeExchange(image, 128);
  // "data 5" of the first section goes out twice.
  const auto at = std::find(expected.begin(), expected.end(), "data 5");
  expected.insert(at, "data 5");
  EXPECT_EQ(h.device.log(), expected);
  EXPECT_THAT(h.device.problems(), IsEmpty());
  EXPECT_EQ(h.device.rebuiltSections().at(0), image.kinds.at(0));
  // The resent frame is not counted twice, so the total stays at 170.
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 170, 170, 2}}));
}

TEST(OldProtocolUpdater, EmptySectionIsSkippedAndTheNextOneGetsItsOwnLocation) {
  UpdateImage image;
  // Kinds 0 and 2 are empty. The 200 and 130 bytes give 2 frames each at 128, so 4 in all.
  image.kinds = {{0, {}}, {1, test::patternBytes(200, 2)}, {2, {}}, {16, test::patternBytes(130, 4)}};
  TempFirmwareFile file(image.plain());
  OldHarness h;
  h.expect(image);
  h.start(file.file());
  h.run(2500);
  // Location 0 is answered and found empty: the device is told where the
  // next section goes before its header.
  std::vector<std::string> expected{"query", "location 0"};
  for (const auto& line : sectionLines(1, 200, 2))
    expected.push_back(line);
  expected.push_back("location 2");
  for (const auto& line : sectionLines(16, 130, 2))
    expected.push_back(line);
  expected.push_back("mcu");
  expected.push_back("jump");
  EXPECT_EQ(h.device.log(), expected);
  EXPECT_THAT(h.device.problems(), IsEmpty());
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 4, 4, 2}}));
}

TEST(OldProtocolUpdater, ImageWithoutOldProtocolSectionsGoesStraightToTheJump) {
  UpdateImage image;
  // Only a boot part; none of the four old-protocol kinds is present.
  image.bootParts[0x80] = test::patternBytes(100, 1);
  TempFirmwareFile file(image.plain());
  OldHarness h;
  h.start(file.file());
  h.run(2500);
  // With nothing to send, the updater still queries and asks for location 0, then ends, checks mcu
  // and jumps; the completion counts zero frames.
  EXPECT_THAT(h.device.log(), ElementsAre("query", "location 0", "end", "mcu", "jump"));
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 0, 0, 2}}));
}

TEST(OldProtocolUpdater, DeviceFallingSilentMidUpdateFailsOneHundredTicksAfterItsLastMessage) {
  UpdateImage image;
  image.kinds = {{0, test::patternBytes(300, 1)}};
  TempFirmwareFile file(image.plain());
  virt::OldUpdateScript script;
  script.answerOnly = 3;  // query, location and header; frame 0 is never answered
  OldHarness h(script);
  h.start(file.file());
  // The device's last answer comes on the first tick at 33 ms, so the failure is due at 33 + 101 *
  // 33 = 3366 ms; 3365 ms is one short of it.
  h.run(3365);
  EXPECT_THAT(h.device.log(), ElementsAre("query", "location 0", "header 300 3", kVersion, "data 0"));
  EXPECT_THAT(h.finalReports(), IsEmpty());
  h.run(40);
  // The failure carries the section's three frames as its total, with none done.
  EXPECT_THAT(h.finalReports(), ElementsAre(Report{-1, 0, 3, 2}));
  EXPECT_EQ(h.recorder.reportTimes().back(), 33 + 101 * 33);
  // The update failed once: shutting the idle updater down reports nothing more.
  h.firmware.shutdown();
  EXPECT_THAT(h.finalReports(), ElementsAre(Report{-1, 0, 3, 2}));
}

TEST(OldProtocolUpdater, UnusableFileFailsWithoutTalkingToTheDevice) {
  auto bytes = test::multiSectionImage().plain();
  bytes[14] ^= 0x5A;  // checksum
  TempFirmwareFile file(bytes);
  OldHarness h;
  h.start(file.file());
  h.run(500);
  EXPECT_THAT(h.device.log(), IsEmpty());
  // The load step's failure reaches the host as one report with zero counts, and no query is ever
  // sent.
  EXPECT_THAT(h.reportsCopy(), ElementsAre(Report{-1, 0, 0, 2}));
  EXPECT_FALSE(h.firmware.isTimerRunning(ZrFirmware::kTimerId));
}

TEST(OldProtocolUpdater, ShutdownDuringTheLoadStepLeavesNothingToStart) {
  TempFirmwareFile file(test::multiSectionImage().plain());
  OldHarness h;
  // startLoad is called without waiting for the load step, so shutdown lands while the loader may
  // still be running.
  ASSERT_TRUE(h.firmware.startLoad(file.file()));
  h.firmware.shutdown();
  h.run(500);
  EXPECT_THAT(h.device.log(), IsEmpty());
  EXPECT_FALSE(h.firmware.isTimerRunning(ZrFirmware::kTimerId));
  // After shutdown, the updater refuses any new start.
  EXPECT_FALSE(h.firmware.startLoad(file.file()));
}

TEST(OldProtocolUpdater, StartingAgainMidUpdateBeginsAfreshWithTheNewImage) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile first(image.plain());
  UpdateImage small;
  small.kinds = {{0, test::patternBytes(50, 9)}};
  TempFirmwareFile second(small.plain());
  virt::OldUpdateScript script;
  script.silent = true;
  // A silent device keeps the first update querying, so the restart happens mid-update.
  OldHarness h(script);
  h.start(first.file());
  h.run(400);
  h.start(second.file());
  // The restart drops the first image's state: the updater is back in Querying with no frames
  // counted.
  EXPECT_EQ(h.firmware.status().step, ZrFirmware::Querying);
  EXPECT_EQ(h.firmware.status().totalFrames, 0u);
  // 34 ms covers the first tick of the new start, which sends its query.
  h.run(34);
  EXPECT_EQ(h.device.log().size(), 3u);  // two queries of the first start, one of the second
}

// Messages that arrive during a version check's pause are held; the task
// that ends the pause replays them. A message arriving while that replay is
// still going on must wait behind the held ones, not overtake them.
TEST(OldProtocolUpdater, MessageArrivingWhileHeldOnesAreReplayedWaitsBehindThem) {
  UpdateImage image;
  image.kinds = {{0, test::patternBytes(600, 1)}};  // five frames of 128 bytes
  TempFirmwareFile file(image.plain());
  // The acknowledgement and the refusal differ only in byte 4.
  const ByteVector ack{0xF0, 0x7E, 0x48, 0x03, 0x7F, 0xF7};
  const ByteVector nak{0xF0, 0x7E, 0x48, 0x03, 0x7E, 0xF7};

  virt::VirtualScheduler scheduler;
  std::vector<int> dataFrames;
  std::function<void()> whenFrameOneLeaves;
  // The sink is built inside firmware's own initializer; it reaches the updater through this
  // pointer, which is set once firmware exists.
  ZrFirmware* updater = nullptr;
  ZrFirmware firmware{scheduler, [&](std::span<const std::uint8_t> frame) {
                        if (frame[old_protocol::kCommandOffset] == old_protocol::kCmdData) {
                          dataFrames.push_back(frame[old_protocol::kArgumentOffset]);
                          // std::exchange clears the hook before calling it, so the refusal is
                          // injected once, and the nested send it causes cannot fire it again.
                          if (frame[old_protocol::kArgumentOffset] == 1 && whenFrameOneLeaves)
                            std::exchange(whenFrameOneLeaves, nullptr)();
                        }
                        return true;
                      }};
  updater = &firmware;
  ASSERT_TRUE(firmware.startLoad(file.file()));
  firmware.waitForLoadStep();
  scheduler.advance(33);  // the first query
  // A query answer of the minimum length, filled with 0x20 and framed with 0xF0 and 0xF7. The
  // frame-size fields hold 128 >> 4 = 8 high and 0 low, announcing 128 bytes per frame.
  ByteVector queryAnswer(old_protocol::kQueryAnswerMinLength, 0x20);
  queryAnswer[0] = 0xF0;
  queryAnswer[1] = 0x7E;
  queryAnswer[2] = 0x48;
  queryAnswer[3] = old_protocol::kCmdQuery;
  queryAnswer[old_protocol::kQueryAnswerSizeHigh] = 128 >> 4;
  queryAnswer[old_protocol::kQueryAnswerSizeLow] = 0;
  queryAnswer.back() = 0xF7;
  firmware.handleMessage(queryAnswer);
  firmware.handleMessage(ByteVector{0xF0, 0x7E, 0x48, 0x7F, 0x00, 0x7F, 0xF7});  // location taken
  firmware.handleMessage(ack);  // header taken: version check, then the pause
  ASSERT_EQ(firmware.status().step, ZrFirmware::DataSent);

  // Two acknowledgements arrive during the pause; a refusal arrives on the
  // input thread just as the replay of the first one sends frame 1.
  firmware.handleMessage(ack);
  firmware.handleMessage(ack);
  // Armed only now, so that the replay of the first held acknowledgement, which sends frame 1, is
  // what injects the refusal.
  whenFrameOneLeaves = [&] { updater->handleMessage(nak); };
  // Ends the pause: frame 0 goes out, then the two held acknowledgements are replayed.
  scheduler.advance(ZrFirmware::kVersionCheckPauseMs);

  // Frame 0 after the pause, frame 1 and 2 for the two acknowledgements,
  // then frame 2 again for the refusal that came last.
  EXPECT_EQ(dataFrames, (std::vector<int>{0, 1, 2, 2}));
}

struct VersionCase {
  std::uint16_t mode;
  std::uint8_t letter;
};

class OldProtocolVersionCheck : public ::testing::TestWithParam<VersionCase> {};

// "V" only for version mode 3, "B" for any other; the digits as ASCII
// (bytes 11, 10, 33 of the image), framed by constant bytes.
TEST_P(OldProtocolVersionCheck, CarriesTheModeLetterAndTheThreeDigits) {
  FirmwareHeader header;
  header.versionMode = GetParam().mode;
  header.versionDigit1 = 2;
  header.versionDigit2 = 4;
  // The third digit lives in the header's extra bytes, not in a field of its own.
  header.extra[firmware_layout::kExtraVersionDigit3] = 7;
  EXPECT_EQ(old_protocol::versionCheck(header),
            (ByteVector{0xF0, 0x7E, 0x48, 0x0B, 0x01, GetParam().letter, '2', '4', '7', 0x00, 0xF7}));
}

// 0x0103 has 3 in its low byte but is not 3, so it must still give B.
INSTANTIATE_TEST_SUITE_P(Modes, OldProtocolVersionCheck,
                         ::testing::Values(VersionCase{3, 'V'}, VersionCase{0, 'B'}, VersionCase{2, 'B'},
                                           VersionCase{4, 'B'}, VersionCase{0x0103, 'B'}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(OldProtocolFrames, LastFrameOfASectionIsPaddedWithNibbleF) {
  // 1000 bytes become 2000 nibbles, two per byte.
  const auto nibbles = old_protocol::encodeToSysEx(test::patternBytes(1000, 1));
  const auto last = old_protocol::dataFrame(nibbles, 7, 128);
  // Even a partial last frame is 256 nibbles plus 8 framing bytes. Byte 4 carries the frame
  // number, and the payload starts at byte 5.
  ASSERT_EQ(last.size(), 2u * 128 + 8);
  EXPECT_EQ(last[4], 7);
  // 1000 - 7 * 128 = 104 bytes: 208 data nibbles, then 48 of 0x0F.
  EXPECT_TRUE(std::equal(nibbles.begin() + 7 * 256, nibbles.end(), last.begin() + 5));
  EXPECT_TRUE(std::all_of(last.begin() + 5 + 208, last.begin() + 5 + 256, [](auto n) { return n == 0x0F; }));
  // The header frame for 1000 bytes in 8 frames.
  EXPECT_EQ(old_protocol::header(1000, 8),
            (ByteVector{0xF0, 0x7E, 0x48, 0x02, 0, 0, 0, 0, 0, 3, 0xE, 8, 0, 0, 0, 0, 0, 0, 0, 8, 0xF7}));
}

}  // namespace
}  // namespace zr
