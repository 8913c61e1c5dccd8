#pragma once
// The model reader's handler of the JSON parser's events: it builds the
// ".nam" document as the JSON library's own builder does (a repeated key
// keeps its last value), except for the weight lists of the models it
// reads, which it holds as float32 (a JSON binary value of subtype
// kWeightsSubtype) and checks as they come.
//
// The models are the top-level value, a "config.condition_dsp" of a model
// and, in a top-level "SlimmableContainer", each "config.submodels[i].model".
// Where a model's "architecture" and "config" come before its list (the
// order trainers write), the list is refused at its first weight past the
// count they give (NamModelLayout's ownWeightCount); a value that is not a
// number is refused where it stands.
//
// Thread safety: free functions without shared state; any thread.

#include <cstdint>
#include <istream>
#include <string_view>

#include "audio/nam/NamModelFile.h"

namespace nam {

// The document of `input`, of `inputBytes` bytes (0 when its size is not
// known). Throws std::runtime_error: "Error parsing JSON: <parser text>",
// "JSON nested deeper than 256 levels", a weight list's refusals ("<where>
// expected N weights, found more", "<where>weights: <the JSON library's type
// error>"); and what the input's stream buffer throws.
Json buildDocument(std::istream& input, std::uint64_t inputBytes);
Json buildDocument(std::string_view text);

}  // namespace nam
