/*
 * Builds the paths of a capture's two files in the instance's "wavs" folder, creating the folder
 * first. A failure returns "" with the reason in `error` when one is given. The input signal is
 * copied from the asset only when no file is there. The output is recreated empty under this
 * process's working-file name.
 */
#include "common/wav_path_util/WavPathUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/wav_path_util/WorkFiles.h"
#include "runtime/Instance.h"

namespace {

// Callers treat the empty return as failure.
QString fail(QString* error, const QString& why) {
  if (error != nullptr) *error = why;
  return {};
}

// Only composes the path, so the removal functions never create the folder.
QString wavsPath(zr::Instance& instance) { return instance.folders().applicationSupport() + QStringLiteral("/wavs"); }

QString wavsFolder(zr::Instance& instance, QString* error) {
  const QString folder = wavsPath(instance);
  if (!QDir().mkpath(folder)) return fail(error, QStringLiteral("cannot create ") + folder);
  return folder;
}

QString outputFileName() { return zr::WorkFiles::name(QString::fromLatin1(WavPathUtil::kOutputFile)); }

}  // namespace

QString WavPathUtil::getNamInputWavPath(zr::Instance& instance, QString* error) {
  const QString folder = wavsFolder(instance, error);
  if (folder.isEmpty()) return {};
  const QString asset = QString::fromLatin1(kInputAsset);
  // Keeps only the asset's last path component: "assets/wavs/nam_input_wav.wav" becomes
  // "<folder>/nam_input_wav.wav".
  const QString path = folder + QLatin1Char('/') + asset.section(QLatin1Char('/'), -1);
  // An existing copy is reused as it is, without reading it.
  if (QFileInfo::exists(path)) return path;
  const zr::AssetLoader::Result signal = instance.assets().read(asset);
  if (!signal.ok()) return fail(error, signal.error);
  // Written aside and renamed, so that a half-written copy is never taken
  // for the signal by the next capture.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(signal.data) != signal.data.size() || !file.commit()) {
    return fail(error, QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
  }
  return path;
}

QString WavPathUtil::getNamOutputWavPath(zr::Instance& instance, QString* error) {
  const QString folder = wavsFolder(instance, error);
  if (folder.isEmpty()) return {};
  const QString path = folder + QLatin1Char('/') + outputFileName();
  QFile file(path);
  // Deletes a previous capture's output first, so the file handed out is always empty.
  if (file.exists() && !file.remove()) return fail(error, QStringLiteral("cannot delete ") + path);
  if (!file.open(QIODevice::WriteOnly)) return fail(error, QStringLiteral("cannot create ") + path);
  file.close();
  return path;
}

void WavPathUtil::removeNamOutputWav(zr::Instance& instance) {
  QFile::remove(wavsPath(instance) + QLatin1Char('/') + outputFileName());
}

void WavPathUtil::removeLeftWavs(zr::Instance& instance) {
  // Passes the plain output name as unowned, so a copy from a run whose names carried no id is
  // removed once it is older than the age limit.
  zr::WorkFiles::removeLeft(wavsPath(instance), {QString::fromLatin1(kOutputFile)});
}
