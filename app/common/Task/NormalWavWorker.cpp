/*
 * Runs each conversion on a one-thread pool, so conversions run one after another. The answer is
 * always delivered by posting it to the instance's task queue, even when resolving the converter
 * throws.
 */
#include "common/Task/NormalWavWorker.h"

#include <QFile>

#include "common/Task/ImportRecords.h"
#include "common/usb_tools/device_manager.h"
#include "runtime/Instance.h"

NormalWavWorker::NormalWavWorker(zr::Instance& instance) : instance_(instance) { pool_.setMaxThreadCount(1); }

NormalWavWorker::~NormalWavWorker() { pool_.waitForDone(); }

void NormalWavWorker::waitForIdle() { pool_.waitForDone(); }

void NormalWavWorker::convert(const QString& path, std::function<void(Result)> answer) {
  std::function<QString(const QString&)> converter;
  try {
    converter = instance_.singletons().get<DeviceManager>().normalWavConverter();
  } catch (const std::exception& error) {
    // Posted rather than called, so the caller never sees its answer run inside convert.
    instance_.tasks().post(
        [answer = std::move(answer), why = QString::fromUtf8(error.what())] { answer(Result{{}, why}); });
    return;
  }
  zr::TaskQueue* queue = &instance_.tasks();
  pool_.start([queue, path, converter = std::move(converter), answer = std::move(answer)]() mutable {
    Result result;
    const QString converted = converter(path);
    if (converted.isEmpty()) {
      result.error = QStringLiteral("the library could not convert ") + path;
    } else {
      QFile file(converted);
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        result.bytes = zr::import::stripToFmtChunk(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (result.bytes.empty()) result.error = QStringLiteral("the converted file is empty");
      } else {
        result.error = QStringLiteral("cannot read ") + converted + QStringLiteral(": ") + file.errorString();
      }
      // Removed on success and on read failure alike, so the shared working file does not outlive
      // this conversion.
      if (file.exists()) file.remove();
    }
    queue->post([answer = std::move(answer), result = std::move(result)]() mutable { answer(std::move(result)); });
  });
}
