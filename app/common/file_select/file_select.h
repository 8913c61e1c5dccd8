#pragma once
// Preset files and firmware files as the user picks and writes them.
//
// A ".prst" file is, from the inside out: the preset's block list as the
// device exports it, LZO1X-1 compressed by the native library, written as a
// JSON array of decimal byte values without blanks ("[17,0,0]"), UTF-8, then
// standard Base64 with its "=" padding, which is the whole file. It is read
// back by ZrPrstDecoder.
//
// A firmware image of this device holds "VEK-310" at bytes 16 to 22.
//
// Threads: GUI thread of the owning instance (the native library's
// compressor and the instance's file picker).

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/Future.h"

namespace zr {
class Instance;
}

// Writes `blockList` as a ".prst" file at `file`, replacing what is there.
// The file changes only when the whole text has been written: an old file
// stays as it was after any failure. False when the block list does not
// compress or the file cannot be written.
bool exportPresetToFilePath(zr::Instance& instance, const QString& file, std::span<const uint8_t> blockList);

// "folder/name.prst", or, when that exists, "folder/name n.prst" for the
// first n = 1, 2, ... that does not. Nothing is created.
QString getSaveFileWithSavePath(const QString& folder, const QString& name);

// True when bytes 16 to 22 are "VEK-310" (case counts).
bool isDeviceFirmware(QByteArrayView bytes);

// Asks the instance's file picker for one ".bin" file: its path when the
// extension is exactly "bin" and the content is this device's firmware;
// nothing when the user cancels or the file is refused. A file that cannot
// be read fails the future, naming it.
zr::Future<std::optional<QString>> selectFirmware(zr::Instance& instance);
