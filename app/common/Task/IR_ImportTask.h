#pragma once
// The upload of user impulse responses: each WAV file is brought to mono
// 24-bit 44,100 Hz when it is not already (NormalWavWorker), cut to the
// device's 4096-byte block and sent as one record to 0x14000001; the device
// confirms the record in flight with 0x14000003; at the end the user IR
// names are requested and the import's dialogs closed. The flow is
// ZrUploadTask's.
//
// Threads: GUI thread of the owning instance only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/Task/ZrUploadTask.h"
#include "runtime/Observable.h"

class IR_ImportTask final : public ZrUploadTask {
 public:
  static constexpr const char* kKind = "IR";

  // One entry per file: target slot, path, content read by the dialog, name
  // shown (with ".wav").
  static std::shared_ptr<IR_ImportTask> create(zr::Instance& instance, std::vector<int> idList, QStringList pathList,
                                               std::vector<std::vector<uint8_t>> fileDataList, QStringList nameList);

  // Queues the upload now (its starter calls it 400 ms after the dialog).
  void importIR() { start(); }

  const std::vector<std::vector<uint8_t>>& fileDataList() const { return fileDataList_; }
  // Files whose normalised form could not be read back.
  zr::Observable<int> readErrorCount{0};

 private:
  IR_ImportTask(zr::Instance& instance, std::vector<int> idList, QStringList pathList,
                std::vector<std::vector<uint8_t>> fileDataList, QStringList nameList);

  void beginItem(int index, Answer answer) override;
  void requestList() override;
  void sendFile(int index, const Answer& answer);

  QStringList pathList_;
  std::vector<std::vector<uint8_t>> fileDataList_;
};

// The instance's listener of the IR name list (created on first use).
class IREventBusRecv : public ZrUploadEventBusRecv {
 public:
  explicit IREventBusRecv(zr::Instance& instance);
};
