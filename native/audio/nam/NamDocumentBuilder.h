#pragma once
// The model reader's handler of the JSON parser's events: it builds the
// ".nam" document as the JSON library's own builder does (a repeated key
// keeps its last value, but for a model's "architecture", "config" and
// "weights", which are refused given twice), except for the weight lists of
// the models it reads, and keeps what it builds within a bound set by the
// input's size. Its texts are checked UTF-8 (zr::checkedUtf8).
//
// The models are the top-level value, a "config.condition_dsp" of a model
// and, in a top-level "SlimmableContainer", each "config.submodels[i].model".
// Each model's list is held as float32 in blocks while it is read, so that
// it grows without copies, and gathered into one JSON binary value of
// subtype kWeightsSubtype when its model ends. Where the model gives the
// list's length first, the list's first block has room for all of it, and
// goes into the document as it is, while the room so reserved over the
// whole file stays within the bound below; else each block is as large as
// the list so far (up to 1 MiB), so that nothing is reserved that the file
// does not hold. Where the model's
// "architecture" and "config" come before the list (the order trainers
// write), it is refused at its first weight past the count they give
// (NamModelLayout's ownWeightCount); where they come after it, as soon as
// they are read, before the list is gathered. A value that is not a number
// is refused where it stands.
//
// Memory: the document keeps its weights (4 bytes each) and its other values
// (about what the JSON library allocates for them) within twice the input's
// size and 1 MiB, else the input is refused. A weight takes two bytes of the
// input at least (a digit and a comma), so a file made of weights fits; a
// shape that names much more memory than its size does not (numbers in
// plain arrays take 64 bytes each, their destruction included). The layout's copy of the weights, or the
// converter's ".namb" bytes, take as much again: a reading holds at most 4
// times its file and a little more.
//
// Thread safety: free functions without shared state; any thread.

#include <cstdint>
#include <istream>
#include <string_view>

#include "audio/nam/NamModelFile.h"

namespace nam {

// The document of `input`, of `inputBytes` bytes (0 when its size is not
// known: the bound is then that of a file at kMaxModelFileBytes). Throws
// std::runtime_error: "Error parsing JSON: <parser text>", "JSON nested
// deeper than 256 levels", "<where><key> appears twice in one model", a
// weight list's refusals ("<where>expected N weights, found more",
// "<where>weights: <the JSON library's type error>"), "JSON values need
// more memory than a file of its size may take (N bytes)"; and what the
// input's stream buffer throws.
Json buildDocument(std::istream& input, std::uint64_t inputBytes);
Json buildDocument(std::string_view text);

}  // namespace nam
