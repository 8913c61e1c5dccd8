/*
 * Uploads WAV impulse responses. beginItem reads each file's header and hands any file not already
 * in the device format to the instance's NormalWavWorker, then resumes from its answer. sendFile
 * builds the IR record from the converted samples and answers the item with the result of
 * sendWithResend. The per-item byte list is shared state: the worker's answer overwrites the entry
 * of its index before the send.
 */
#include "common/Task/IR_ImportTask.h"

#include "common/Task/ImportRecords.h"
#include "common/Task/NormalWavWorker.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

std::shared_ptr<IR_ImportTask> IR_ImportTask::create(zr::Instance& instance, std::vector<int> idList,
                                                     QStringList pathList,
                                                     std::vector<std::vector<uint8_t>> fileDataList,
                                                     QStringList nameList) {
  // Asks for the IREventBusRecv singleton before the task exists, so the instance's listener of
  // the IR name list is in place for the list request at the end.
  instance.singletons().get<IREventBusRecv>();
  return std::shared_ptr<IR_ImportTask>(new IR_ImportTask(instance, std::move(idList), std::move(pathList),
                                                          std::move(fileDataList), std::move(nameList)));
}

IR_ImportTask::IR_ImportTask(zr::Instance& instance, std::vector<int> idList, QStringList pathList,
                             std::vector<std::vector<uint8_t>> fileDataList, QStringList nameList)
    : ZrUploadTask(instance, {QString::fromLatin1(kKind), QStringLiteral("[IR]"), QStringLiteral("ir"),
                              QStringLiteral("IR"), u"Import IR"},
                   std::move(idList), std::move(nameList), ZrModelManagerCenter::of(instance).irImportProgress,
                   ZrModelManagerCenter::of(instance).irImportText),
      pathList_(std::move(pathList)),
      fileDataList_(std::move(fileDataList)) {
  // Makes every index of idList_ valid for the at() calls below. A missing entry stays empty, so
  // its item fails in sendFile as an empty read.
  fileDataList_.resize(idList_.size());
}

void IR_ImportTask::beginItem(int index, Answer answer) {
  const auto& bytes = fileDataList_.at(static_cast<std::size_t>(index));
  const auto header = zr::import::getFileWavHdr(bytes);
  // A file too short to hold a header is not converted; it goes straight to sendFile, where
  // getWavData refuses it.
  if (header && !zr::import::isDeviceIrFormat(*header)) {
    const auto guard = itemGuard();
    instance_.singletons().get<NormalWavWorker>().convert(
        pathList_.value(index), [this, weak = weak_from_this(), guard, index, answer](NormalWavWorker::Result result) {
          const auto self = weak.lock();
          // The answer is dropped once the task is destroyed or the guard no longer holds, so a
          // late conversion cannot step a later item.
          if (self == nullptr || !guard()) return;
          // Every failing Result from the worker carries empty bytes, so after the error is
          // counted, the send below answers false for this item.
          if (!result.error.isEmpty()) {
            readErrorCount.set(readErrorCount.value() + 1);
            qInfo().noquote() << QStringLiteral("readByteError: ") + result.error;
          }
          fileDataList_.at(static_cast<std::size_t>(index)) = std::move(result.bytes);
          sendFile(index, answer);
        });
    return;
  }
  sendFile(index, answer);
}

void IR_ImportTask::sendFile(int index, const Answer& answer) {
  const QString name = nameList_.value(index);
  const auto data = zr::import::getWavData(fileDataList_.at(static_cast<std::size_t>(index)));
  // Empty when getWavData refuses the file, for example a WAV without a "data" chunk.
  if (data.empty()) {
    log(QStringLiteral("read wav file[%1] failed, empty.").arg(name));
    answer(false);
    return;
  }
  const QString shortName = zr::import::irShortName(name);
  qInfo().noquote() << QStringLiteral("nameArr: ") + shortName;
  qInfo().noquote() << QStringLiteral("ImportIR: nameArr --- %1 -- addrLength: %2").arg(shortName).arg(shortName.size());
  qInfo().noquote() << QStringLiteral("ImportIR: irname ---- %1 -- addrLength: %2").arg(name).arg(name.size());
  const int slot = idList_.at(static_cast<std::size_t>(index));
  answer(sendWithResend(zr::import::kIrWriteAddress, zr::import::kIrWrittenAddress, slot,
                        zr::import::irRecord(slot, shortName, data)));
}

void IR_ImportTask::requestList() { static_cast<void>(instance_.singletons().get<ZrModelPresetControl>().requestUserIrList()); }

IREventBusRecv::IREventBusRecv(zr::Instance& instance)
    : ZrUploadEventBusRecv(instance, QString::fromLatin1(IR_ImportTask::kKind), zr::import::kIrListAddress) {}
