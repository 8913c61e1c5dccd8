// The capture through the C interface, as the clone import runs it: a device
// of the virtual MIDI backend gives the port and context, the host's post
// function records what the capture thread posts.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CaptureTestFiles.h"
#include "CaptureFixtures.h"
#include "PortMessageRecorder.h"
#include "ProcessCacheFolder.h"
#include "TestFolder.h"
#include "TestSignals.h"
#include "ThreadSanitizer.h"
#include "ZrUSBTools.h"
#include "audio/CloneBlock.h"
#include "audio/CloneBlockFields.h"
#include "audio/USBNamConvertThread.h"
#include "link/CacheFolder.h"
#include "link/Utf8Text.h"
#include "link/TestWavFiles.h"
#include "link/ZrLibraryRuntime.h"
#include "virtual/VirtualMidiDevice.h"
#include "virtual/VirtualScheduler.h"

namespace zr {
namespace {

using test::PortMessageRecorder;
using test::PostedMessage;
using test::TestFolder;
using test::writeLinearModel;

// The name both the in-scan and the out-scan of the virtual MIDI backend are asked for; SetUp
// takes the first index each returns.
constexpr const char* kName = "Korvane II PRO";
// Port and context are distinctive values, so expectShape can see each reach the posted messages
// unchanged.
constexpr ZrPort kPort = 0x7000000000000042;
constexpr std::int64_t kContext = 0x0123456789ABCDEF;
// Fill byte of the result buffer: any byte differing from it afterwards shows the capture wrote
// there.
constexpr std::uint8_t kUntouched = 0xAB;
// The cheapest rate a capture renders at: whole captures here run at it.
constexpr double kRate = 16000.0;

// A global because collect is passed as a plain function pointer with no user data; each scan
// overwrites it.
std::vector<int> scanned;
void collect(int* indices, int count) { scanned.assign(indices, indices + count); }

// The handle as the integer carried in element 2 of every posted message.
std::int64_t valueOf(ZrDeviceHandle handle) {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// The process messages among those posted.
std::vector<PostedMessage> processMessages(const std::vector<PostedMessage>& all) {
  std::vector<PostedMessage> out;
  for (const PostedMessage& m : all)
    if (!m.elements.empty() && m.elements[0].value == 2) out.push_back(m);
  return out;
}

// Element 3 is the kind: 2 while running, 3 at a successful end, 4 at a failed end, as the tests
// below expect.
std::int64_t kindOf(const PostedMessage& m) { return m.elements[3].value; }

// Predicate for waitFor: true once any end message, kind 3 or 4, has been posted.
bool ended(const std::vector<PostedMessage>& all) {
  for (const PostedMessage& m : processMessages(all))
    if (kindOf(m) == 3 || kindOf(m) == 4) return true;
  return false;
}

class CaptureExports : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::useProcessOwnCacheFolder(); }

  // Port and context are registered before any test starts a capture, so posted messages can carry
  // them; NothingIsPostedWithoutAPortAContextOrADevice takes each away in turn.
  void SetUp() override {
    buffer.fill(kUntouched);
    scanInDevice(kName, &collect);
    // at(0) throws if the scan found no device.
    const int in = scanned.at(0);
    scanOutDevice(kName, &collect);
    device = connectDevice(in, scanned.at(0), "97", 1, 2, 3);
    ASSERT_NE(device, nullptr);
    registerSendPort(device, kPort);
    ASSERT_EQ(deviceProcessCallback(device, kContext), 0);
  }

  // The capture thread holds the addresses of this fixture's buffer and length cell; stopping and
  // waiting until idle keeps it from writing there after the fixture is gone, or posting into the
  // next test.
  void TearDown() override {
    namConvertCloStop();
    USBNamConvertThread::instance().waitUntilIdle();
  }

  // Hands the buffer's and length cell's addresses over as 64-bit integers; a start returns 8840
  // when accepted and -1 when refused.
  int startIntoBuffer(const juce::File& model, const juce::File& input, ZrDeviceHandle handle) {
    return namConvertCloData(handle, input.getFullPathName().toRawUTF8(), outputPath().toRawUTF8(),
                             model.getFullPathName().toRawUTF8(), static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data())),
                             static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(&lengthCell)));
  }
  int startIntoBuffer(const juce::File& model, const juce::File& input) { return startIntoBuffer(model, input, device); }

  // The rendering goes to rendered.wav in the test's folder.
  juce::String outputPath() const { return folder.file("rendered.wav").getFullPathName(); }

  // Waits for the capture's end and returns its process messages.
  std::vector<PostedMessage> untilEnd() {
    // EXPECT, not ASSERT: after a failed wait the test goes on to check whatever was posted.
    EXPECT_TRUE(host.waitFor(ended));
    return processMessages(host.messages());
  }

  // ASSERT here returns only from this helper, so a message of the wrong size skips its own checks
  // without ending the test.
  void expectShape(const PostedMessage& m) {
    ASSERT_EQ(m.elements.size(), 7u);
    EXPECT_EQ(m.port, kPort);
    EXPECT_EQ(m.elements[0].type, ZrCObject_kInt32);
    EXPECT_EQ(m.elements[1].type, ZrCObject_kInt64);
    EXPECT_EQ(m.elements[1].value, kContext);
    EXPECT_EQ(m.elements[2].type, ZrCObject_kInt64);
    EXPECT_EQ(m.elements[2].value, valueOf(device));
    // Element 6 is expected to be 111 in every message checked.
    EXPECT_EQ(m.elements[6].value, 111);
  }

  // True only if every byte still holds kUntouched.
  bool bufferUntouched() const {
    for (std::uint8_t b : buffer)
      if (b != kUntouched) return false;
    return true;
  }

  virt::VirtualScheduler scheduler;
  virt::VirtualMidiDevice midi;
  // Declared after the scheduler and MIDI device it is built on, so it is constructed after them
  // and destroyed before them.
  ZrLibraryRuntime::ScopedSeams seams{scheduler, midi};
  PortMessageRecorder host;
  TestFolder folder;
  ZrDeviceHandle device = nullptr;
  std::array<std::uint8_t, kCloneBlockSize> buffer{};
  // The successful capture below still finds it -7.
  std::int64_t lengthCell = -7;
};

TEST_F(CaptureExports, TwoCapturesInARowReportEveryBlockThenTheEndAndDeliverTheBlock) {
  const juce::File first = writeLinearModel(folder.path(), "first.nam", {0.8f, 0.1f}, kRate);
  // 8840 is also the value found at byte 4 of the finished block.
  ASSERT_EQ(startIntoBuffer(first, test::captureSignalFile()), 8840);
  const std::vector<PostedMessage> messages = untilEnd();

  // 71 s at 16 kHz: 1109 whole blocks and a shorter last one.
  const int total = static_cast<int>(71 * kRate) / 1024;
  // total is 1109: 1110 progress messages numbered 0 to 1109, one more kind-2 message with -1 in
  // both counts, then the kind-3 end, 1112 in all.
  ASSERT_EQ(messages.size(), static_cast<std::size_t>(total + 3));
  for (int i = 0; i <= total; ++i) {
    expectShape(messages[i]);
    ASSERT_EQ(kindOf(messages[i]), 2);
    ASSERT_EQ(messages[i].elements[4].value, i);
    ASSERT_EQ(messages[i].elements[5].value, total);
  }
  EXPECT_EQ(kindOf(messages[total + 1]), 2);
  EXPECT_EQ(messages[total + 1].elements[4].value, -1);
  EXPECT_EQ(messages[total + 1].elements[5].value, -1);
  expectShape(messages.back());
  EXPECT_EQ(kindOf(messages.back()), 3);
  EXPECT_EQ(messages.back().elements[4].value, 0);
  EXPECT_EQ(messages.back().elements[5].value, 0);

  // The buffer is read in place as a CloneBlock, relying on both having the same size and layout.
  const CloneBlock& block = reinterpret_cast<const CloneBlock&>(buffer);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "VTSI");
  EXPECT_EQ(test::u32At(block, 4), 8840u);
  EXPECT_TRUE(test::crcHolds(block));
  EXPECT_EQ(lengthCell, -7);
  // Delivery into memory logs convertType=2; delivery into a file, in the second run, logs
  // convertType=1.
  EXPECT_NE(test::logText().find("[NAM] convertType=2 completed OK"), std::string::npos);
  // The test signal at the model's rate was a working file of the capture.
  EXPECT_TRUE(test::wavsInTheCacheFolder().empty());

  // The second, into a file, with another model: it rewrites the rendering.
  if (test::kUnderThreadSanitizer) return;  // one whole capture is enough for the thread checks
  const auto firstPeak = test::readWav(folder.file("rendered.wav"))->peak;
  // Cleared so untilEnd sees only the second run's messages.
  host.clear();
  const juce::File second = writeLinearModel(folder.path(), "second.nam", {0.4f, 0.05f}, kRate);
  const juce::File cloneFile = folder.file("clone.bin");
  // Old contents the clone must replace entirely; the size check below shows none of them is left.
  cloneFile.replaceWithText("an older clone");
  ASSERT_EQ(namConvertClo(device, test::captureSignalFile().getFullPathName().toRawUTF8(), outputPath().toRawUTF8(),
                          second.getFullPathName().toRawUTF8(), cloneFile.getFullPathName().toRawUTF8()),
            8840);
  EXPECT_EQ(kindOf(untilEnd().back()), 3);
  juce::MemoryBlock written;
  ASSERT_TRUE(cloneFile.loadFileAsData(written));
  ASSERT_EQ(written.getSize(), kCloneBlockSize);
  CloneBlock fromFile;
  std::copy_n(static_cast<const std::uint8_t*>(written.getData()), kCloneBlockSize, fromFile.begin());
  EXPECT_TRUE(test::crcHolds(fromFile));
  // The second model's weights are half the first's, so the linear model's rendering should peak
  // at half, within 1 % of the first peak.
  EXPECT_NEAR(test::readWav(folder.file("rendered.wav"))->peak, firstPeak / 2, firstPeak * 0.01);
  const std::string log = test::logText();
  for (const char* line : {"namConvertClo", "startThread", "inputFile;", "nam wav done", "start clone", "clone done",
                           "[NAM] convertType=1 completed OK"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

struct FailureCase {
  const char* name;
  std::vector<float> weights;
  double rate;
  // signal reads the capture signal; text gives a file with no audio; shortAudio gives 2 s of
  // 24-bit noise at 44.1 kHz; none leaves the model file missing.
  enum Input { signal, text, shortAudio, none } input;
};

class CaptureFailure : public CaptureExports, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureFailure, EndsWithKind4AndLeavesTheBufferAlone) {
  const FailureCase& c = GetParam();
  juce::File input = test::captureSignalFile();
  if (c.input == FailureCase::text) input = folder.addText("in.wav", "not audio");
  if (c.input == FailureCase::shortAudio)
    input = test::writeMonoWav(folder.path(), "in.wav", test::noise(2 * 44100, 1), 44100.0, 24);
  const juce::File model =
      c.input == FailureCase::none ? folder.file("missing.nam") : writeLinearModel(folder.path(), "m.nam", c.weights, c.rate);
  ASSERT_EQ(startIntoBuffer(model, input), 8840);
  const std::vector<PostedMessage> messages = untilEnd();
  ASSERT_FALSE(messages.empty());
  // Every message before the last is progress; the failure comes only at the end.
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) EXPECT_EQ(kindOf(messages[i]), 2);
  expectShape(messages.back());
  EXPECT_EQ(kindOf(messages.back()), 4);
  EXPECT_EQ(messages.back().elements[4].value, 0);
  EXPECT_EQ(messages.back().elements[5].value, 0);
  EXPECT_TRUE(bufferUntouched());
  EXPECT_NE(test::logText().find("[NAM] FATAL NamConvertThread exception: "), std::string::npos);
  // No working WAV is left in the cache folder after a failure either.
  EXPECT_TRUE(test::wavsInTheCacheFolder().empty());
}

// Models at 8000 and 200000 Hz make the capture fail; four taps of 3e38 can sum past the float
// maximum of about 3.4e38, so the rendering is not finite.
INSTANTIATE_TEST_SUITE_P(
    , CaptureFailure,
    ::testing::Values(FailureCase{"MissingModel", {1.0f}, kRate, FailureCase::none},
                      FailureCase{"NoReader", {1.0f}, 44100.0, FailureCase::text},
                      FailureCase{"ShortInput", {1.0f}, kRate, FailureCase::shortAudio},
                      FailureCase{"RateOf8000", {1.0f}, 8000.0, FailureCase::signal},
                      FailureCase{"RateOf200000", {1.0f}, 200000.0, FailureCase::signal},
                      FailureCase{"OutputNotFinite", {3e38f, 3e38f, 3e38f, 3e38f}, 44100.0, FailureCase::signal}),
    [](const auto& info) { return std::string(info.param.name); });

// A model file whose bytes are not UTF-8 where the JSON reader stops: the
// capture thread's failure line quotes the reader's message, and must
// carry it as text.
struct BrokenModel {
  std::string bytes;
  bool quotesIllFormedBytes;  // the reader's message quotes them (a NUL it writes as <U+0000>)
};

class BrokenUtf8Model : public CaptureExports, public ::testing::WithParamInterface<BrokenModel> {};

// The model file holds only the given bytes, so the JSON reader fails on them; the checks are on
// what that failure writes to the log.
TEST_P(BrokenUtf8Model, EndsWithKind4AndALogLineOfValidText) {
  const juce::File model = folder.file("broken.nam");
  ASSERT_TRUE(model.replaceWithData(GetParam().bytes.data(), GetParam().bytes.size()));
  // Only the log lines added by this capture are checked.
  const std::size_t before = test::logText().size();
  ASSERT_EQ(startIntoBuffer(model, test::captureSignalFile()), 8840);
  EXPECT_EQ(kindOf(untilEnd().back()), 4);
  const std::string added = test::logText().substr(before);
  EXPECT_NE(added.find("[NAM] FATAL NamConvertThread exception: "), std::string::npos) << added;
  EXPECT_TRUE(isCheckedUtf8(added)) << added;
  // Shown as what they are, not read as other characters.
  if (GetParam().quotesIllFormedBytes) {
    EXPECT_NE(added.find("\xEF\xBF\xBD"), std::string::npos) << added;
  }
}

// The last string is built with an explicit length of 9 so the NUL byte inside it is kept; the
// const char* constructor would stop at it.
INSTANTIATE_TEST_SUITE_P(Bytes, BrokenUtf8Model,
                         ::testing::Values(BrokenModel{"{\xF0", true}, BrokenModel{"{\x80", true},
                                           BrokenModel{"{\xC0", true}, BrokenModel{"{\"a\xE0\":1}", true},
                                           BrokenModel{std::string("{\"a\0b\":1}", 9), false}));

// A path that is not UTF-8 is refused at the interface: the capture never
// starts on a file it would have to guess the name of.
TEST_F(CaptureExports, APathThatIsNotUtf8IsRefused) {
  const std::string model = writeLinearModel(folder.path(), "m.nam", {1.0f}, kRate).getFullPathName().toStdString();
  const std::string in = test::captureSignalFile().getFullPathName().toStdString();
  // An output path with a byte in it that is not UTF-8; each entry point gets it in a different
  // slot.
  const std::string broken = folder.path().getFullPathName().toStdString() + "/out\xF0.wav";
  const auto address = static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data()));
  // Refused with -1 at the call itself.
  EXPECT_EQ(namConvertCloData(device, in.c_str(), broken.c_str(), model.c_str(), address, 0), -1);
  EXPECT_EQ(namConvertClo(device, in.c_str(), outputPath().toRawUTF8(), model.c_str(), broken.c_str()), -1);
  // Waited for anyway, so a start that slipped through would have finished before the buffer is
  // checked.
  USBNamConvertThread::instance().waitUntilIdle();
  EXPECT_TRUE(bufferUntouched());
  EXPECT_NE(test::logText().find("refused: a path is missing or not UTF-8"), std::string::npos);
}

TEST_F(CaptureExports, AMissingModelIsLoggedAsTheConfigFileError) {
  ASSERT_EQ(startIntoBuffer(folder.file("missing.nam"), test::captureSignalFile()), 8840);
  EXPECT_EQ(kindOf(untilEnd().back()), 4);
  EXPECT_NE(test::logText().find("[NAM] FATAL NamConvertThread exception: Config file doesn't exist!\n"),
            std::string::npos);
}

TEST_F(CaptureExports, AnUnwritableCloneFileEndsWithKind4) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {0.8f}, kRate);
  const juce::File cloneFolder = folder.file("clone.bin");
  // A directory at the clone file's path, so writing the clone there fails; it must still be a
  // directory afterwards.
  ASSERT_TRUE(cloneFolder.createDirectory().wasOk());  // a folder where the file should go
  ASSERT_EQ(namConvertClo(device, test::captureSignalFile().getFullPathName().toRawUTF8(), outputPath().toRawUTF8(),
                          model.getFullPathName().toRawUTF8(), cloneFolder.getFullPathName().toRawUTF8()),
            8840);
  EXPECT_EQ(kindOf(untilEnd().back()), 4);
  EXPECT_TRUE(cloneFolder.isDirectory());
}

TEST_F(CaptureExports, NothingIsPostedWithoutAPortAContextOrADevice) {
  const juce::File missing = folder.file("missing.nam");
  const juce::File input = test::captureSignalFile();
  // A null device: the start is still accepted with 8840, but nothing may be posted.
  ASSERT_EQ(startIntoBuffer(missing, input, nullptr), 8840);
  // Waiting for idle between starts matters: a start while a capture runs is refused, as the stop
  // test shows.
  USBNamConvertThread::instance().waitUntilIdle();

  // Port 0, then context 0 below: each start lacks exactly one of the three.
  registerSendPort(device, 0);
  ASSERT_EQ(startIntoBuffer(missing, input), 8840);
  USBNamConvertThread::instance().waitUntilIdle();

  registerSendPort(device, kPort);
  ASSERT_EQ(deviceProcessCallback(device, 0), 0);
  ASSERT_EQ(startIntoBuffer(missing, input), 8840);
  USBNamConvertThread::instance().waitUntilIdle();

  EXPECT_TRUE(processMessages(host.messages()).empty());
}

// Each refusal must happen at the call: no message, no write to the buffer, the clone file or the
// rendering.
TEST_F(CaptureExports, RefusedStartsStoreDeleteAndPostNothing) {
  const std::string in = test::captureSignalFile().getFullPathName().toStdString();
  const std::string out = outputPath().toStdString();
  const std::string model = writeLinearModel(folder.path(), "m.nam", {1.0f}, kRate).getFullPathName().toStdString();
  const auto address = static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data()));
  const juce::File cloneFile = folder.file("clone.bin");
  cloneFile.replaceWithText("kept");

  // Null input, output and model paths, a zero buffer address and a null clone path are each
  // refused with -1.
  EXPECT_EQ(namConvertCloData(device, nullptr, out.c_str(), model.c_str(), address, 0), -1);
  EXPECT_EQ(namConvertCloData(device, in.c_str(), nullptr, model.c_str(), address, 0), -1);
  EXPECT_EQ(namConvertCloData(device, in.c_str(), out.c_str(), nullptr, address, 0), -1);
  EXPECT_EQ(namConvertCloData(device, in.c_str(), out.c_str(), model.c_str(), 0, 0), -1);
  EXPECT_EQ(namConvertClo(device, in.c_str(), out.c_str(), model.c_str(), nullptr), -1);
  // Kept so the handle can be used after disConnectDevice.
  ZrDeviceHandle stale = device;
  disConnectDevice(device);
  EXPECT_EQ(namConvertCloData(stale, in.c_str(), out.c_str(), model.c_str(), address, 0), -1);
  EXPECT_EQ(namConvertClo(stale, in.c_str(), out.c_str(), model.c_str(), cloneFile.getFullPathName().toRawUTF8()), -1);

  USBNamConvertThread::instance().waitUntilIdle();
  EXPECT_TRUE(processMessages(host.messages()).empty());
  EXPECT_TRUE(bufferUntouched());
  EXPECT_EQ(cloneFile.loadFileAsString(), "kept");
  // Nothing was rendered, so no start got past the interface.
  EXPECT_FALSE(folder.file("rendered.wav").exists());
  const std::string log = test::logText();
  EXPECT_NE(log.find("[NAM] namConvertCloData refused: a path is missing"), std::string::npos);
  EXPECT_NE(log.find("[NAM] namConvertCloData refused: no result buffer"), std::string::npos);
  EXPECT_NE(log.find("[NAM] namConvertClo refused: the device is not connected"), std::string::npos);
}

TEST_F(CaptureExports, AStoppedCaptureGoesSilentLeavesTheBufferAndTheNextStartRunsAfterIt) {
  // A model slow enough that the stop below comes long before the rendering
  // is done: the capture still resamples the test signal, or renders.
  const juce::File model = writeLinearModel(folder.path(), "slow.nam", std::vector<float>(2048, 1.0f / 2048), kRate);
  ASSERT_EQ(startIntoBuffer(model, test::captureSignalFile()), 8840);

  // Running: a second start is refused.
  std::array<std::uint8_t, kCloneBlockSize> other{};
  other.fill(kUntouched);
  const std::string missing = folder.file("missing.nam").getFullPathName().toStdString();
  const std::string in = test::captureSignalFile().getFullPathName().toStdString();
  const auto otherAddress = static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(other.data()));
  // Refused while the first capture runs.
  EXPECT_EQ(namConvertCloData(device, in.c_str(), outputPath().toRawUTF8(), missing.c_str(), otherAddress, 0), -1);

  // 1 when a capture was running to stop; at the end, with none running, it is 0.
  EXPECT_EQ(namConvertCloStop(), 1);
  const std::size_t postedBeforeStop = processMessages(host.messages()).size();
  // Accepted while the stopped capture finishes; it runs after it.
  EXPECT_EQ(namConvertCloData(device, in.c_str(), outputPath().toRawUTF8(), missing.c_str(), otherAddress, 0), 8840);
  const std::vector<PostedMessage> messages = untilEnd();
  USBNamConvertThread::instance().waitUntilIdle();

  // The stopped capture posts nothing after the stop, so the only new message is the queued
  // start's kind-4 end.
  ASSERT_EQ(messages.size(), postedBeforeStop + 1);
  EXPECT_EQ(kindOf(messages.back()), 4);
  for (std::size_t i = 0; i < postedBeforeStop; ++i) EXPECT_EQ(kindOf(messages[i]), 2);
  EXPECT_TRUE(bufferUntouched());
  EXPECT_FALSE(folder.file("rendered.wav").exists());
  // The stopped capture's working files are gone too.
  EXPECT_TRUE(test::wavsInTheCacheFolder().empty());
  EXPECT_EQ(namConvertCloStop(), 0);
}

}  // namespace
}  // namespace zr
