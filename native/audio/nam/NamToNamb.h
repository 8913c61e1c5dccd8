#pragma once
// ".nam" to ".namb" conversion, next to the input file.
//
// Thread safety: no shared state; conversions may run at the same time on
// different threads as long as their output paths differ.

#include <string>

namespace nam {

// The output path for `input` when none is given: the input up to its last
// "." followed by ".namb" when that "." lies after the last "/" or "\",
// else the whole input followed by ".namb".
std::string nambPathFor(const std::string& input);

// Converts `input` (a ".nam" file, UTF-8 path) to `output` (derived when
// empty); a "SlimmableContainer" gives its submodel for `slim`. Throws
// std::exception naming what failed, also for a model that the renderer
// refuses (readModelLayout). The output is first written to a
// temporary file beside it and then renamed over it, so a failure leaves an
// existing file there as it was. Returns the output path.
std::string convertNamFileToNambFile(const std::string& input, const std::string& output, double slim);

// ".namb" on success; null on failure, logged as "[NAMB] convertNamToNamb
// failed: <reason>".
const char* convertNamToNambInternal(const char* path, double slim);

}  // namespace nam
