#pragma once
// The renderer's cost, from a model's layout alone, checked before anything
// is allocated: what `reset` will allocate for the model's buffers and the
// work of its pre-warm. A file of a few kilobytes could otherwise ask for
// gigabytes of history and minutes of pre-warm.
//
// Thread safety: free functions without shared state; any thread.

#include <cstdint>
#include <string>

#include "audio/nam/NamModelLayout.h"

namespace nam {

// The caps: the buffers one model's renderer allocates for blocks of
// kMaxRenderBlock frames (histories, a FiLM'd input's copy, scratch;
// condition models included, a container's submodel each on its own), and
// the work of its pre-warm (frames of silence x what a frame costs the
// renderer, condition models included, in units of about one multiply-add
// of a dense layer: the weights held and what each step costs besides, see
// prewarmWork), so that the cap is a time: a model at the cap pre-warms in
// about 1.2 s on the x86-64-v3 path. The caps leave room for the largest
// models the format's trainers and reference library make (the figures are
// in README.md).
inline constexpr int kMaxRenderBlock = 8192;
inline constexpr std::int64_t kMaxRenderBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t kMaxPrewarmWork = std::int64_t{1} << 35;

// Frames of silence that bring the model's state to rest: a WaveNet's
// receptive field after its condition model's pre-warm, half a second for an
// LSTM.
std::int64_t prewarmFrames(const ModelLayout& layout);

// The bytes the renderer allocates for the model's buffers when it is reset
// for blocks of up to maxBlock frames.
std::int64_t renderBytes(const ModelLayout& layout, int maxBlock = kMaxRenderBlock);

// The work of the model's pre-warm: its frames, each of which uses every
// weight it holds about once, and what the renderer does besides, each
// step charged what it takes on the x86-64-v3 path, in the layout each
// array runs in there: the blocks of rows a product goes by and its loads
// (a grouped or depthwise convolution, a mixin summed in its blocks, a head
// of one output over many inputs), every tap further back than the caches
// hold, a product over frames of channels of fewer rows than a lane (a
// post-stack head's stage), every row's pass of an activation, a FiLM, a
// sum or a planar copy, each layer's step, an LSTM's weights read again
// each frame.
std::int64_t prewarmWork(const ModelLayout& layout);

// An LSTM has no receptive field: its slow units need half a second of
// silence at the model's rate to settle (at 48 kHz when the file names no
// rate, the rate such a model is rendered at), at most kMaxReceptiveField
// frames.
inline constexpr double kLstmDefaultRate = 48000.0;
std::int64_t lstmPrewarmFrames(double sampleRate);

// Refuses a model (std::runtime_error naming the total, the cap and, for
// the buffers, their largest part) whose buffers or pre-warm are over the
// caps; `where` prefixes the reason (a container's submodel).
void checkRenderCost(const ModelLayout& layout, const std::string& where);

}  // namespace nam
