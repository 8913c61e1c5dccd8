#pragma once
// The C interface of the native device library ZrUSBTools.
// Every function runs on the calling thread; nothing is thrown across it.

#include <stdint.h>

#include "ZrExport.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- tools ---------------------------------------------------------------

// Largest input toolStartCompress accepts: LZO1X-1's worst-case output for it
// still fits the 50,000-byte buffer the application provides.
#define ZR_TOOL_COMPRESS_MAX_INPUT 46996
// Size of the output buffer the tool functions write into at most.
#define ZR_TOOL_BUFFER_SIZE 50000

// LZO1X-1 compresses `length` bytes of `in` into `out` (at least
// ZR_TOOL_BUFFER_SIZE bytes). Returns the compressed length (an empty input
// gives LZO's 3-byte end marker), or -1 with nothing written for a null
// pointer, a negative length or more than ZR_TOOL_COMPRESS_MAX_INPUT bytes.
ZR_EXPORT int toolStartCompress(const uint8_t* in, int length, uint8_t* out);

// LZO1X decompresses `length` bytes of `in` into `out` (at least
// ZR_TOOL_BUFFER_SIZE bytes). Returns the decompressed length, or -1 with
// `out` unchanged when the input is not valid LZO1X data or does not fit.
ZR_EXPORT int toolStartDecompress(const uint8_t* in, int length, uint8_t* out);

// Converts a WAV file into a mono 44,100 Hz 24-bit WAV ("Temporary.wav" in
// the cache folder, replaced by every call). Returns its UTF-8 path (valid
// for the rest of the process) or null when the file is unusable.
ZR_EXPORT const char* getNormalWav(const char* path);

#ifdef __cplusplus
}
#endif
