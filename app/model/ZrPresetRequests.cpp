// The preset controller's read requests (kind 0x11) and the waits of the
// load requests.

#include <algorithm>

#include "common/usb_tools/ZrMapDataEle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrModelSender.h"
#include "runtime/Instance.h"

void ZrModelPresetControl::requestPresetWithIndex(int index) {
  // A newer call replaces the pending one: a burst of selections reads only
  // the preset selected last. The preset is the one at `index` now; the
  // read goes through the gate to wherever it is by then.
  if (!hasRow(index)) {
    // No list yet (or none that long): the device's place is all there is,
    // and nothing can have moved it.
    requestTimer = instance_.timers().zeroDelay([this, index] { sendPresetRead(index); });
    return;
  }
  requestTimer = instance_.timers().zeroDelay([this, preset = pickAt(index)] { readPreset(preset); });
}

bool ZrModelPresetControl::sendPresetRead(int index) {
  if (!zrSendRequest(instance_, kPresetDataAddress, ZrFieldMap{{QStringLiteral("index"), zrInt32Field(index)}}))
    return false;
  askedReads_.push_back({index, numberAt(index).value_or(-1)});
  // Answers that never came are forgotten with time: an answer comes in
  // order, so one for a later read ends every older one.
  if (askedReads_.size() > kAskedReadsKept) askedReads_.pop_front();
  return true;
}

std::optional<int> ZrModelPresetControl::takeAskedRead(int deviceIndex) {
  const auto it = std::find_if(askedReads_.begin(), askedReads_.end(),
                               [deviceIndex](const AskedRead& read) { return read.row == deviceIndex; });
  if (it == askedReads_.end()) return std::nullopt;
  const int number = it->number;
  askedReads_.erase(askedReads_.begin(), it + 1);
  return number;
}

bool ZrModelPresetControl::requestPresetExportWithIndex(int index) {
  return zrSendRequest(instance_, kPresetExportAddress, ZrFieldMap{{QStringLiteral("index"), zrInt32Field(index)}});
}

bool ZrModelPresetControl::readPresetForExport(ZrPresetPick preset, Done done) {
  return sync_->send({ZrPlaceCommand::Kind::Read, preset.number, std::nullopt, -1, "export read",
                      [this](int row) { return requestPresetExportWithIndex(row); }, std::move(done)});
}

bool ZrModelPresetControl::readPreset(ZrPresetPick preset) {
  const std::uint64_t read = ++presetReads_;
  return sync_->send({ZrPlaceCommand::Kind::Read, preset.number, std::nullopt, -1, "preset read",
                      [this, read](int row) {
                        // A newer read went ahead while this one waited (the
                        // unit stepped on): this preset is no longer the one
                        // to show, and its data would make it current.
                        if (read != presetReads_) return true;
                        // At once: the row is right only until the next move.
                        requestTimer.cancel();
                        return sendPresetRead(row);
                      },
                      {}});
}

zr::Future<zr::Done> ZrModelPresetControl::requestAndWait(uint32_t address, std::optional<ZrFieldMap> fields,
                                                            int64_t awaited, qint64 timeoutMs, bool toWait) {
  if (!zrSendRequest(instance_, address, std::move(fields))) return notSent(awaited);
  if (!toWait) return zr::Future<zr::Done>::completed(zr::Done{});
  return zr::whenDone(waitForResult(awaited, timeoutMs));
}

namespace {

ZrFieldMap subCommand(int code) { return ZrFieldMap{{QStringLiteral("type"), zrInt32Field(code)}}; }

}  // namespace

zr::Future<zr::Done> ZrModelPresetControl::startLoadPresetList() { return sync_->readList(); }

zr::Future<zr::Done> ZrModelPresetControl::requestCurretPerset(bool toWait) {
  return requestAndWait(kPresetValueAddress, subCommand(kCurrentPreset), kPresetDataAddress,
                        ZrDeviceWaits::kReplyTimeoutMs, toWait);
}

zr::Future<zr::Done> ZrModelPresetControl::checkPresetIfModified() {
  return requestAndWait(kGlobalValueAddress, subCommand(kEditedType), kEditedType, ZrDeviceWaits::kReplyTimeoutMs);
}

// The names are asked for because they may have changed: until the answer
// reads whole, the lists held are not the device's.
zr::Future<zr::Done> ZrModelPresetControl::requestUserIrList(bool toWait) {
  if (ZrModelManagerCenter* catalogue = instance_.singletons().find<ZrModelManagerCenter>())
    catalogue->userIRNamesKnown = false;
  return requestAndWait(kUserIRListAddress, std::nullopt, kUserIRListAddress, ZrDeviceWaits::kReplyTimeoutMs, toWait);
}

zr::Future<zr::Done> ZrModelPresetControl::requestUserCloneList(bool toWait) {
  if (ZrModelManagerCenter* catalogue = instance_.singletons().find<ZrModelManagerCenter>())
    catalogue->userCloneNamesKnown = false;
  return requestAndWait(kUserCloneListAddress, std::nullopt, kUserCloneListAddress, ZrDeviceWaits::kReplyTimeoutMs,
                        toWait);
}

zr::Future<zr::Done> ZrModelPresetControl::requestGlobalData() {
  return requestAndWait(kGlobalDataAddress, ZrFieldMap{}, kGlobalDataAddress, ZrDeviceWaits::kReplyTimeoutMs);
}

zr::Future<zr::Done> ZrModelPresetControl::requestDrumData() {
  return requestAndWait(kDrumDataAddress, ZrFieldMap{}, kDrumDataAddress, ZrDeviceWaits::kReplyTimeoutMs);
}

zr::Future<zr::Done> ZrModelPresetControl::requestGlobalEQ() {
  return requestAndWait(kGlobalEQAddress, ZrFieldMap{}, kGlobalEQAddress, ZrDeviceWaits::kReplyTimeoutMs);
}
