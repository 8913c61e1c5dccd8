#pragma once
// The two WAV files a clone capture works with, in the folder "wavs" of the
// instance's application support folder (created with its parents when
// missing): the capture's test signal, copied once from the asset
// "assets/wavs/nam_input_wav.wav" and used unchanged afterwards, and the
// rendered output, recreated empty for every capture and removed when the
// capture ends. The output is a working file of this process
// (common/wav_path_util/WorkFiles.h): two copies of the program capturing
// at once each render into their own.
//
// Threads: GUI thread of the owning instance.

#include <QString>

namespace zr {
class Instance;
}

class WavPathUtil {
 public:
  static constexpr const char* kInputAsset = "assets/wavs/nam_input_wav.wav";
  static constexpr const char* kOutputFile = "outputFile.wav";

  // The test signal's path, or "" (with `error` set) when the folder cannot
  // be made or the asset cannot be read or copied.
  static QString getNamInputWavPath(zr::Instance& instance, QString* error = nullptr);
  // The empty output file's path, or "" (with `error` set).
  static QString getNamOutputWavPath(zr::Instance& instance, QString* error = nullptr);
  // Removes this process's output file; the capture is done with it.
  static void removeNamOutputWav(zr::Instance& instance);
  // Removes the output files that other runs left (at the start).
  static void removeLeftWavs(zr::Instance& instance);
};
