// The library's own CPU cost on the send and receive paths, to compare with
// the wire time: the pump sends one frame every 33 ms.

#include <benchmark/benchmark.h>

#include <random>

#include "link/ReplyAssembler.h"
#include "link/SendQueue.h"
#include "link/SysExFrame.h"
#include "link/ZrLzo.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A preset-sized body: structured, partly repetitive, like real device data.
Bytes presetLikeBody(std::size_t n) {
  std::mt19937 rng(42);
  Bytes body(n);
  for (std::size_t i = 0; i < n; ++i) body[i] = (i % 16 < 10) ? static_cast<std::uint8_t>(i % 16) : static_cast<std::uint8_t>(rng());
  return body;
}

// Encoding, compression and queueing of one edit (de-duplication included).
void BM_QueueOneMessage(benchmark::State& state) {
  const Bytes body = presetLikeBody(static_cast<std::size_t>(state.range(0)));
  zr::SendQueue queue;
  std::uint8_t value = 0;
  for (auto _ : state) {
    Bytes edit = body;
    edit.back() = value++;
    queue.push(*zr::ZrMIDIMessage::make(0x10000001, edit, 0x12, true));
    if (queue.size() > 64) queue.clear();
  }
}
BENCHMARK(BM_QueueOneMessage)->Arg(16)->Arg(1024)->Arg(8192);

// Building one full 183-byte chunk frame.
void BM_BuildOneFrame(benchmark::State& state) {
  auto message = *zr::ZrMIDIMessage::make(0x10000001, presetLikeBody(16000), 0x12, false);
  Bytes frame;
  for (auto _ : state) {
    if (message.sendState == 2) message.bytesSent = 0, message.sendState = 0;
    benchmark::DoNotOptimize(message.takeNextChunk(frame));
  }
}
BENCHMARK(BM_BuildOneFrame);

// From the last chunk of a 16 KB compressed reply to the reply handed on
// (decode, reassemble, decompress, copy).
void BM_CompleteCompressedReply(benchmark::State& state) {
  const Bytes plain = presetLikeBody(16 * 1024);
  const Bytes packed = zr::lzoCompress(plain);
  Bytes stream;
  for (int shift = 0; shift < 32; shift += 8) stream.push_back(static_cast<std::uint8_t>(0x10000000u >> shift));
  for (int shift = 0; shift < 32; shift += 8) stream.push_back(static_cast<std::uint8_t>(packed.size() >> shift));
  stream.insert(stream.end(), packed.begin(), packed.end());
  std::vector<Bytes> frames;
  for (std::size_t offset = 0; offset < stream.size(); offset += zr::sysex::CHUNK_PAYLOAD_MAX)
    frames.push_back(*zr::buildChunkFrame(0x12, stream, offset));
  state.counters["frames"] = static_cast<double>(frames.size());

  zr::ReplyAssembler assembler;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) assembler.handle(frames[i], true, true);
    state.ResumeTiming();
    auto result = assembler.handle(frames.back(), true, true);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_CompleteCompressedReply)->Unit(benchmark::kMicrosecond);

// Every frame of a reply, for the per-frame receive cost.
void BM_ReceiveOneFrame(benchmark::State& state) {
  const Bytes stream = presetLikeBody(16 * 1024);
  Bytes header = {0, 0, 0, 0x14, 0, 0, 0, 0};
  const std::uint32_t length = static_cast<std::uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
  Bytes whole = header;
  whole.insert(whole.end(), stream.begin(), stream.end());
  whole.resize(zr::sysex::kMaxStreamLength);
  std::vector<Bytes> frames;
  for (std::size_t offset = 0; offset < whole.size(); offset += zr::sysex::CHUNK_PAYLOAD_MAX)
    frames.push_back(*zr::buildChunkFrame(0x12, whole, offset));
  zr::ReplyAssembler assembler;
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = assembler.handle(frames[i], false, true);
    benchmark::DoNotOptimize(result);
    i = (i + 1) % frames.size();
  }
}
BENCHMARK(BM_ReceiveOneFrame);

}  // namespace

BENCHMARK_MAIN();
