/*
 * Writes preset files and vets firmware picks. exportPresetToFilePath compresses the block list,
 * turns it into text with prstText and writes it through QSaveFile. getSaveFileWithSavePath only
 * probes names. selectFirmware reads the picked file whole and tests its suffix and tag before
 * resolving the future.
 */
#include "common/file_select/file_select.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/usb_tools/ZrCompressData.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

constexpr qsizetype kFirmwareTagAt = 16;
constexpr QByteArrayView kFirmwareTag = "VEK-310";
constexpr const char* kPresetExtension = ".prst";
constexpr const char* kFirmwareExtension = "bin";

QByteArray prstText(const std::vector<uint8_t>& compressed) {
  QByteArray json = "[";
  // Compressed bytes {17,0,0} give "[17,0,0]" before Base64.
  for (std::size_t i = 0; i < compressed.size(); ++i) {
    if (i != 0) json += ',';
    json += QByteArray::number(compressed[i]);
  }
  json += ']';
  return json.toBase64();
}

}  // namespace

bool exportPresetToFilePath(zr::Instance& instance, const QString& file, std::span<const uint8_t> blockList) {
  const std::vector<uint8_t> compressed = startCompressData(instance, blockList);
  if (compressed.empty()) {
    qCWarning(zrLog).noquote() << QStringLiteral("%1 not written: the preset did not compress").arg(file);
    return false;
  }
  QSaveFile out(file);
  const QByteArray text = prstText(compressed);
  // Short-circuiting reaches commit only after a full write; any failure leaves the target
  // untouched.
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
    qCWarning(zrLog).noquote() << QStringLiteral("%1 not written: %2").arg(file, out.errorString());
    return false;
  }
  return true;
}

QString getSaveFileWithSavePath(const QString& folder, const QString& name) {
  const QString extension = QString::fromLatin1(kPresetExtension);
  QString candidate = folder + u'/' + name + extension;
  // With "a.prst" and "a 1.prst" present, the result is "a 2.prst".
  for (int n = 1; QFileInfo::exists(candidate); ++n) candidate = folder + u'/' + name + u' ' + QString::number(n) + extension;
  return candidate;
}

bool isDeviceFirmware(QByteArrayView bytes) {
  // The length test comes first so the slice stays in range: fewer than 23 bytes gives false.
  return bytes.size() >= kFirmwareTagAt + kFirmwareTag.size() &&
         bytes.sliced(kFirmwareTagAt, kFirmwareTag.size()) == kFirmwareTag;
}

zr::Future<std::optional<QString>> selectFirmware(zr::Instance& instance) {
  zr::Promise<std::optional<QString>> promise(QStringLiteral("The firmware file"));
  zr::Future<std::optional<QString>> future = promise.future();
  const QString ext = QString::fromLatin1(kFirmwareExtension);
  instance.filePicker().pickFiles({QString(), {ext}, false}, [promise, ext](const QStringList& paths) mutable {
    if (paths.isEmpty()) {
      promise.complete(std::nullopt);
      return;
    }
    const QString& path = paths.front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      promise.fail(zr::FutureError::Cause::failed, QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()));
      return;
    }
    const QByteArray bytes = file.readAll();
    // The suffix comparison is case-sensitive, so "BIN" is refused. A refused file completes with
    // nullopt rather than failing.
    if (QFileInfo(path).suffix() != ext || !isDeviceFirmware(bytes)) {
      promise.complete(std::nullopt);
      return;
    }
    promise.complete(path);
  });
  return future;
}
