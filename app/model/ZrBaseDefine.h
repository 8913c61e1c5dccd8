#pragma once
// Readers of reply payloads (little-endian integers, single-precision
// numbers, zero-terminated texts) and the escaping of names used in file
// names.
//
// Payloads come from the device, so every reader checks that the bytes it
// reads are there: a short list, a group size outside 1 to 8 or a list that
// is not made of whole groups throws std::out_of_range naming what was asked.
//
// Threads: pure functions; any thread.

#include <QString>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

using ZrBytes = std::span<const uint8_t>;

// The first n bytes (1 to 8) as a little-endian two's-complement number,
// sign-extended: FF reads -1, FF 00 reads 255.
int64_t CoverCharListToInt(ZrBytes bytes, int n);

// The first 4 bytes as a single-precision number; FF FF FF FF reads -1.0
// (the device's "no value"), not NaN.
double CoverCharListToFloat(ZrBytes bytes);

// What a model stores for a number from the device: NaN and the infinities
// become 0.0, since the models' JSON forms cannot carry them.
inline double zrFiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// `count` consecutive 4-byte groups read by CoverCharListToFloat.
std::vector<double> CoverCharListToFloatList(ZrBytes bytes, int count);

// The whole list as consecutive n-byte groups read by CoverCharListToInt.
std::vector<int64_t> CoverIntListToSigned(ZrBytes bytes, int n);

// [v AND 0xFF].
std::vector<uint8_t> CoverIntToList1(int64_t v);

// The text of a zero-terminated field of printable ASCII: the characters
// before the first zero. Empty when the field starts with zero, holds no
// zero, or holds a byte outside 32 to 127 before its zero.
QString getDataString(ZrBytes bytes);

// `text` with * " / : ? \ < > | $ ( ) percent-encoded ("%2F" for "/").
QString strPathToUrlPath(const QString& text);
