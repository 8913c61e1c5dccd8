// The preset controller's writes (kind 0x12): what each sends and the local
// changes made before or after sending.

#include <QDebug>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrMapDataEle.h"
#include "model/ZrChainSelection.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrModelSender.h"
#include "model/ZrPrstDecoder.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

// A one-byte int element, used for the chain positions and module of the chain writes.
ZrMapDataEle byteField(int value) { return ZrMapDataEle(1, QString::fromLatin1(ZrMapDataEle::kInt), value); }

// length is the fixed byte size the caller passes, such as kPresetNameSize or kUserSlotNameSize.
ZrMapDataEle textField(const QString& text, int length) {
  return ZrMapDataEle(length, QString::fromLatin1(ZrMapDataEle::kString), ZrFieldValue{text});
}

// Four bytes per value: three parameters give a float array of length 12; an empty vector gives
// length 0.
ZrMapDataEle floatListField(const std::vector<double>& values) {
  std::vector<ZrFieldNumber> list(values.begin(), values.end());
  // The length before the list moves: arguments have no order.
  const int length = static_cast<int>(4 * list.size());
  return ZrMapDataEle(length, QString::fromLatin1(ZrMapDataEle::kFloatArray), ZrFieldValue{std::move(list)});
}

// One byte per entry, so the length equals the block list's size: 100 bytes give an int8 array of
// length 100.
ZrMapDataEle byteListField(const std::vector<uint8_t>& bytes) {
  std::vector<ZrFieldNumber> list;
  list.reserve(bytes.size());
  for (const uint8_t byte : bytes) list.emplace_back(static_cast<int64_t>(byte));
  const int length = static_cast<int>(list.size());
  return ZrMapDataEle(length, QString::fromLatin1(ZrMapDataEle::kInt8Array), ZrFieldValue{std::move(list)});
}

// A preset value write: 0x10000001 with the sub-command first.
ZrFieldMap presetValue(int subCommand, std::initializer_list<ZrFieldMap::Entry> fields) {
  // The "type" entry goes in first and the given fields follow in their order. For example,
  // setPresetVol(80) gives {type: kPresetVolume, value: 80}.
  ZrFieldMap map{{QStringLiteral("type"), zrInt32Field(subCommand)}};
  for (const auto& [name, field] : fields) map.set(name, field);
  return map;
}

// The minimum or maximum of one expression target.
ZrFieldMap expLimit(int subCommand, int index, int ctrlIndex, double value) {
  // Shared by setExpMinValue and setExpMaxValue; the two differ only in the sub-command.
  return presetValue(subCommand, {{QStringLiteral("index"), zrInt32Field(index)},
                                  {QStringLiteral("ctrlIndex"), zrInt32Field(ctrlIndex)},
                                  {QStringLiteral("value"), zrFloatField(value)}});
}

}  // namespace

// The send step is handed the target's row and writes it with the name. answerSave attaches the
// awaited answer and the landed and taken checks before the command is moved into sync_.
bool ZrModelPresetControl::savePreset(ZrPresetPick target, ZrPresetPick played, const QString& presetName,
                                      Done done) {
  ZrPlaceCommand command{ZrPlaceCommand::Kind::Save, target.number, played.number, -1, "save",
                         [this, presetName](int row) { return sendSave(row, presetName); }, std::move(done)};
  answerSave(command, presetName);
  return sync_->send(std::move(command));
}

// Resolves pos with pickAt and takes the playing preset as the one played.
bool ZrModelPresetControl::savePreset(int pos, const QString& presetName, Done done) {
  return savePreset(pickAt(pos), playingPick(), presetName, std::move(done));
}

bool ZrModelPresetControl::sendSave(int row, const QString& presetName) {
  return zrSendWrite(instance_, kSaveAddress,
                     {{QStringLiteral("pos"), zrInt32Field(row)},
                      {QStringLiteral("presetName"), textField(presetName, kPresetNameSize)}});
}

// The device answers a save with the slot's name (the name's push is our
// reading of the device); the copy is stored, and the device plays the
// slot saved into, unedited.
void ZrModelPresetControl::answerSave(ZrPlaceCommand& command, const QString& presetName) {
  // A save is awaited as a kPresetRename answer. It counts as landed when the row carries the
  // saved name and the working copy is the saved preset, unedited.
  command.answer = kPresetRename;
  command.landed = [this, presetName, number = command.number](int row) {
    return hasRow(row) && presetList[static_cast<std::size_t>(row)].name == presetName &&
           workingCopy_.number == number && !workingCopy_.edited;
  };
  // Once taken, the current preset gets the name if the saved row is the current one, its edited
  // mark is cleared, and the device is recorded as playing that row, unedited.
  command.taken = [this, presetName](int row) {
    if (row == currentPresetIndex && currentPreset) currentPreset->info.name = presetName;
    if (currentPreset) currentPreset->edited = 0;
    devicePlays(row);
    deviceEdited(false);
  };
}

bool ZrModelPresetControl::saveEditedPreset(std::optional<ZrPresetPick> played) {
  // Without an argument, the playing preset is the one saved.
  const ZrPresetPick preset = played.value_or(playingPick());
  // With no row for the preset, nothing is queued and the call returns false.
  if (!rowOf(preset)) {
    qCWarning(zrLog) << "saveEditedPreset: no row for preset" << preset.number;
    return false;
  }
  return sync_->send(saveEditedCommand(preset));
}

bool ZrModelPresetControl::movePreset(int newIndex, ZrPresetPick preset) {
  // Both the preset and the destination row must exist before anything is queued; the send step
  // receives the preset's row as from.
  if (!rowOf(preset) || !hasRow(newIndex)) {
    qCWarning(zrLog) << "movePreset: no preset" << preset.number << "or row" << newIndex;
    return false;
  }
  return sync_->send({ZrPlaceCommand::Kind::Move, preset.number, std::nullopt, newIndex, "move",
                      [this, newIndex](int from) { return sendMove(from, newIndex); }, {}});
}

bool ZrModelPresetControl::movePreset(int newIndex, int oldIndex) {
  if (!hasRow(oldIndex)) {
    qCWarning(zrLog) << "movePreset: no row" << oldIndex;
    return false;
  }
  return movePreset(newIndex, pickAt(oldIndex));
}

// Both the local list and the tracked indices move before the write is sent. For example, with
// from 2 and to 5, an index of 2 becomes 5, subject to positionAfterMove.
bool ZrModelPresetControl::sendMove(int from, int to) {
  // The indices stay on their presets, before the listeners of the list
  // hear of the move.
  currentPresetIndex = positionAfterMove(currentPresetIndex, from, to);
  // copyPresetIndex at -1 means nothing is copied, so it is left as is.
  if (copyPresetIndex >= 0) copyPresetIndex = positionAfterMove(copyPresetIndex, from, to);
  moveRow(from, to);
  return zrSendWrite(instance_, kMoveAddress,
                     {{QStringLiteral("oldIndex"), zrInt32Field(from)}, {QStringLiteral("newIndex"), zrInt32Field(to)}});
}

// The send step writes the row's index. Only when that write is accepted and the row is the copied
// one is copyPresetIndex cleared.
bool ZrModelPresetControl::deletePreset(ZrPresetPick preset, Done done) {
  return sync_->send({ZrPlaceCommand::Kind::Overwrite, preset.number, std::nullopt, -1, "delete",
                      [this](int row) {
                        const bool sent =
                            zrSendWrite(instance_, kDeleteAddress, {{QStringLiteral("index"), zrInt32Field(row)}});
                        // The copied preset is gone: a paste would copy the empty slot over the target.
                        if (sent && row == copyPresetIndex) copyPresetIndex = -1;
                        return sent;
                      },
                      std::move(done)});
}

// Resolves the index with pickAt and deletes that preset.
bool ZrModelPresetControl::deletePreset(int index, Done done) { return deletePreset(pickAt(index), std::move(done)); }

// The device reads "des" as the preset copied and "src" as the one written
// over, the reverse of what the names suggest; the field values follow the
// device.
bool ZrModelPresetControl::copyPreset(ZrPresetPick target, ZrPresetPick source, Done done) {
  // Both presets need a row; otherwise nothing is queued and false is returned.
  if (!rowOf(target) || !rowOf(source)) {
    qCWarning(zrLog) << "copyPreset: no preset" << target.number << "or" << source.number;
    return false;
  }
  // The row shows the copy's name and style as it goes; the list read back
  // after an overdue echo shows what the device holds.
  auto copied = std::make_shared<ZrPresetListModel>();
  ZrPlaceCommand command{ZrPlaceCommand::Kind::Overwrite, target.number, std::nullopt, -1, "paste",
                         [this, source, copied](int row) {
                           // The source row is looked up when the step runs, not when the command
                           // is made; if it is gone, or the target row is, the step returns false
                           // and nothing is written.
                           const std::optional<int> from = rowOf(source);
                           if (!from || !hasRow(row)) return false;
                           *copied = presetList[static_cast<std::size_t>(*from)];
                           ZrPresetListModel& written = presetList[static_cast<std::size_t>(row)];
                           written.name = copied->name;
                           written.style = copied->style;
                           return zrSendWrite(instance_, kCopyAddress,
                                              {{QStringLiteral("des"), zrInt32Field(*from)},
                                               {QStringLiteral("src"), zrInt32Field(row)}});
                         },
                         std::move(done)};
  // The copy is awaited as an answer on the copy address itself, and it counts as landed once the
  // target row shows the copied name and style.
  command.answer = kCopyAddress;
  command.landed = [this, copied](int row) {
    return hasRow(row) && presetList[static_cast<std::size_t>(row)].name == copied->name &&
           presetList[static_cast<std::size_t>(row)].style == copied->style;
  };
  return sync_->send(std::move(command));
}

bool ZrModelPresetControl::copyPreset(int target, int source, Done done) {
  // Checks the raw rows before they are turned into picks.
  if (!hasRow(target) || !hasRow(source)) {
    qCWarning(zrLog) << "copyPreset: no row" << target << "or" << source;
    return false;
  }
  return copyPreset(pickAt(target), pickAt(source), std::move(done));
}

bool ZrModelPresetControl::presetRename(ZrPresetPick preset, const QString& presetName) {
  // A rename and a style edit take the same path; the sub-command picks the field written locally
  // and the text size sent.
  return sendRowText("rename", kPresetRename, preset, QStringLiteral("presetName"), presetName, kPresetNameSize);
}

bool ZrModelPresetControl::presetRename(int index, const QString& presetName) {
  return presetRename(pickAt(index), presetName);
}

bool ZrModelPresetControl::editPresetStyle(ZrPresetPick preset, const QString& style) {
  return sendRowText("style", kPresetStyle, preset, QStringLiteral("style"), style, kPresetStyleSize);
}

bool ZrModelPresetControl::editPresetStyle(int index, const QString& style) {
  return editPresetStyle(pickAt(index), style);
}

// The command waits for an answer of the same sub-command. It counts as landed when the row's name
// or style equals the text sent.
bool ZrModelPresetControl::sendRowText(const char* what, int subCommand, ZrPresetPick preset, const QString& field,
                                       const QString& text, int size) {
  ZrPlaceCommand command{ZrPlaceCommand::Kind::Overwrite, preset.number, std::nullopt, -1, what,
                         [this, subCommand, field, text, size](int row) {
                           // The local row changes only after the write is accepted; a refused
                           // write leaves the list as it was and fails the step.
                           if (!zrSendWrite(instance_, kPresetValueAddress,
                                            presetValue(subCommand, {{QStringLiteral("index"), zrInt32Field(row)},
                                                                     {field, textField(text, size)}}))) {
                             return false;
                           }
                           // Shown as it goes; the device's echo says the same, or the
                           // list read back after an overdue echo shows what it holds.
                           if (hasRow(row)) rowText(row, subCommand) = text;
                           return true;
                         },
                         {}};
  command.answer = subCommand;
  command.landed = [this, subCommand, text](int row) { return hasRow(row) && rowText(row, subCommand) == text; };
  return sync_->send(std::move(command));
}

// Any sub-command other than kPresetRename selects the style. There is no bounds check here, and
// each caller checks hasRow first.
QString& ZrModelPresetControl::rowText(int row, int subCommand) {
  ZrPresetListModel& written = presetList[static_cast<std::size_t>(row)];
  return subCommand == kPresetRename ? written.name : written.style;
}

// Quick knob writes reuse the footswitch setting write with their own sub-command as the type.
bool ZrModelPresetControl::setKnobModule(int index, int value) { return setFSSettings(kKnobModule, index, value); }

bool ZrModelPresetControl::setKnobParam(int index, int value) { return setFSSettings(kKnobParam, index, value); }

// For example, setKnobModule(2, 5) sends {type: kKnobModule, index: 2, value: 5}.
bool ZrModelPresetControl::setFSSettings(int type, int index, int value) {
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(type, {{QStringLiteral("index"), zrInt32Field(index)},
                                        {QStringLiteral("value"), zrInt32Field(value)}}));
}

// A reset carries only its sub-command.
bool ZrModelPresetControl::resetFS() { return zrSendWrite(instance_, kPresetValueAddress, presetValue(kFSReset, {})); }

bool ZrModelPresetControl::changeEffectChain(int oldPosition, int newPosition, int module, int algorithm) {
  qInfo().noquote() << QStringLiteral("changeEffectChain: %1 %2 %3 %4").arg(oldPosition).arg(newPosition).arg(module).arg(algorithm);
  // The positions and module go as single bytes and the algorithm as a 4-byte int.
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kChainChange, {{QStringLiteral("old"), byteField(oldPosition)},
                                                {QStringLiteral("new"), byteField(newPosition)},
                                                {QStringLiteral("mod"), byteField(module)},
                                                {QStringLiteral("alg"), zrInt32Field(algorithm)}}));
}

bool ZrModelPresetControl::changeAlgro(int slotId, int moduleId, int algorithm) {
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kAlgorithmChange, {{QStringLiteral("index"), byteField(slotId)},
                                                    {QStringLiteral("moduleId"), byteField(moduleId)},
                                                    {QStringLiteral("value"), zrInt32Field(algorithm)}}));
}

// Unlike the plain writes, this call returns a future. It fails at once when the write is not
// accepted; otherwise it waits up to kReplyTimeoutMs for a kChainPaste reply.
zr::Future<zr::Done> ZrModelPresetControl::pasteEffectChain(int oldPosition, int newPosition, int module,
                                                            int algorithm, const std::vector<double>& parameters) {
  qInfo().noquote() << QStringLiteral("pasteEffectChain: %1 %2 %3 %4").arg(oldPosition).arg(newPosition).arg(module).arg(algorithm);
  const bool sent = zrSendWrite(instance_, kPresetValueAddress,
                                presetValue(kChainPaste, {{QStringLiteral("old"), byteField(oldPosition)},
                                                          {QStringLiteral("new"), byteField(newPosition)},
                                                          {QStringLiteral("mod"), byteField(module)},
                                                          {QStringLiteral("alg"), zrInt32Field(algorithm)},
                                                          {QStringLiteral("para"), floatListField(parameters)}}));
  if (!sent) return notSent(kChainPaste);
  return zr::whenDone(waitForResult(kChainPaste, ZrDeviceWaits::kReplyTimeoutMs));
}

bool ZrModelPresetControl::effectSwitch(int position, bool on) {
  qInfo().noquote() << QStringLiteral("effectSwitch: %1 %2").arg(position).arg(on);
  // The display position is turned into a slot id by slotIdAt; on is sent as 1 and off as 0.
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kSlotSwitch, {{QStringLiteral("index"), zrInt32Field(slotIdAt(position))},
                                               {QStringLiteral("value"), zrInt32Field(on ? 1 : 0)}}));
}

bool ZrModelPresetControl::algKnobChangeValue(int paraIndex, double value) {
  const std::optional<int> slotId = selectedSlotId();
  // With no selected slot, nothing is sent and the call returns false.
  if (!slotId) return false;
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kParameterValue, {{QStringLiteral("index"), zrInt32Field(*slotId)},
                                                   {QStringLiteral("paraIndex"), zrInt32Field(paraIndex)},
                                                   {QStringLiteral("value"), zrFloatField(value)}}));
}

bool ZrModelPresetControl::setPresetVol(int value) {
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kPresetVolume, {{QStringLiteral("value"), zrInt32Field(value)}}));
}

bool ZrModelPresetControl::setPresetBPM(int value) {
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kPresetTempo, {{QStringLiteral("value"), zrInt32Field(value)}}));
}

bool ZrModelPresetControl::setExpTarget(int index, int ctrlIndex, int target, std::optional<int> param) {
  // Without a param, a target of -1 gets parameter -1 and any other target gets parameter 0.
  const int parameter = param.value_or(target == -1 ? -1 : 0);
  double min = kExpDefaultMin;
  double max = kExpDefaultMax;
  // The range comes from the knob description only when there is a current preset, the target lies
  // in 0 to presetSlotCount - 1, and a knob is found. Otherwise it stays at kExpDefaultMin and
  // kExpDefaultMax. For example, with 12 slots, target 12 uses the defaults.
  if (currentPreset && target >= 0 && target < presetDimensions_.presetSlotCount) {
    const SlotAlgorithm slot = slotAlgorithm(target);
    if (const auto knob =
            instance_.singletons().get<ZrModelManagerCenter>().getKnobWithIndex(slot.module, slot.fxid, parameter)) {
      min = knob->min;
      max = knob->max;
    }
  }
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kExpTarget, {{QStringLiteral("index"), zrInt32Field(index)},
                                              {QStringLiteral("ctrlIndex"), zrInt32Field(ctrlIndex)},
                                              {QStringLiteral("target"), zrInt32Field(target)},
                                              {QStringLiteral("param"), zrInt32Field(parameter)},
                                              {QStringLiteral("min"), zrFloatField(min)},
                                              {QStringLiteral("max"), zrFloatField(max)}}));
}

bool ZrModelPresetControl::setExpMinValue(int index, int ctrlIndex, double value) {
  return zrSendWrite(instance_, kPresetValueAddress, expLimit(kExpMin, index, ctrlIndex, value));
}

bool ZrModelPresetControl::setExpMaxValue(int index, int ctrlIndex, double value) {
  return zrSendWrite(instance_, kPresetValueAddress, expLimit(kExpMax, index, ctrlIndex, value));
}

bool ZrModelPresetControl::setCtrlOnOff(int index, int ctrlIndex, int value) {
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kCtrlSwitch, {{QStringLiteral("index"), zrInt32Field(index)},
                                               {QStringLiteral("ctrlIndex"), zrInt32Field(ctrlIndex)},
                                               {QStringLiteral("value"), zrInt32Field(value)}}));
}

bool ZrModelPresetControl::changeCurretIndex(int index) {
  // Wraps by one step: any negative index becomes kPresetCount - 1, and any index of kPresetCount
  // or more becomes 0.
  const int wrapped = index < 0 ? kPresetCount - 1 : (index >= kPresetCount ? 0 : index);
  return switchTo(pickAt(wrapped));
}

bool ZrModelPresetControl::switchTo(ZrPresetPick preset, Done done, std::optional<std::uint64_t> leaves) {
  // Counted before queueing, so a switch that sync_ refuses is still counted.
  ++switchesAsked_;
  ZrPlaceCommand command{ZrPlaceCommand::Kind::Switch, preset.number, std::nullopt, -1, "switch",
                         [this](int row) { return sendSwitch(row); }, std::move(done)};
  // The device answers a switch with the preset it plays now.
  command.answer = kCurrentPreset;
  // The row is ignored: a switch counts as landed once the working copy is the requested preset.
  command.landed = [this, number = preset.number](int) { return workingCopy_.number == number; };
  command.leaves = leaves;
  return sync_->send(std::move(command));
}

bool ZrModelPresetControl::sendSwitch(int row) {
  // The device plays the preset only once it says so: a switch lost on its
  // way leaves the device where it was.
  return zrSendWrite(instance_, kPresetValueAddress,
                     presetValue(kCurrentPreset, {{QStringLiteral("index"), zrInt32Field(row)}}));
}

bool ZrModelPresetControl::renameUserIr(int id, const QString& name) {
  // A refused rename fires no notice and asks for no list.
  if (!zrSendWrite(instance_, kUserIRRenameAddress,
                   {{QStringLiteral("id"), zrInt32Field(id)},
                    {QStringLiteral("name"), textField(name, kUserSlotNameSize)}})) {
    return false;
  }
  // After an accepted write, listeners are told of the rename and the list is requested again. The
  // request's result is discarded, so true reports only the rename write.
  instance_.eventBus().fire(ZrMessageNoticeEvent(kUserIRRenameAddress));
  static_cast<void>(requestUserIrList());
  return true;
}

bool ZrModelPresetControl::renameUserClone(int id, const QString& name) {
  // Same sequence as renameUserIr, using the clone address and list.
  if (!zrSendWrite(instance_, kUserCloneRenameAddress,
                   {{QStringLiteral("id"), zrInt32Field(id)},
                    {QStringLiteral("name"), textField(name, kUserSlotNameSize)}})) {
    return false;
  }
  instance_.eventBus().fire(ZrMessageNoticeEvent(kUserCloneRenameAddress));
  static_cast<void>(requestUserCloneList());
  return true;
}

bool ZrModelPresetControl::importPreset(const QString& path, int index, Done done) {
  // Resolves the index with pickAt before importing.
  return importPreset(path, pickAt(index), std::move(done));
}

bool ZrModelPresetControl::importPreset(const QString& path, ZrPresetPick target, Done done) {
  const ZrPrstDecoder::Result decoded =
      ZrPrstDecoder::decodeFile(path, ZrPrstDecoder::instanceDecompressor(instance_));
  // A file that does not decode is logged with the decoder's error, and nothing is queued.
  if (!decoded.ok()) {
    qCWarning(zrLog).noquote() << QStringLiteral("importPreset: %1 not imported: %2").arg(path, decoded.error);
    return false;
  }
  // A block list that does not read would overwrite the device's preset
  // with something it cannot read either.
  ZrModelPreset preset(presetDimensions_);
  if (!preset.readData(decoded.blockList)) {
    qCWarning(zrLog).noquote() << QStringLiteral("importPreset: %1 holds no preset that reads").arg(path);
    return false;
  }
  // The lambda keeps its own copy of the block list, name and style for when the step runs. The
  // row shows them only after the write is accepted.
  return sync_->send({ZrPlaceCommand::Kind::Overwrite, target.number, std::nullopt, -1, "import",
                      [this, blockList = decoded.blockList, name = preset.info.name, style = preset.info.style](int row) {
                        if (!zrSendWrite(instance_, kPresetExportAddress,
                                         {{QStringLiteral("index"), zrInt32Field(row)},
                                          {QStringLiteral("data"), byteListField(blockList)}})) {
                          return false;
                        }
                        if (hasRow(row)) {
                          ZrPresetListModel& written = presetList[static_cast<std::size_t>(row)];
                          written.name = name;
                          written.style = style;
                        }
                        return true;
                      },
                      std::move(done)});
}

// Returns an already failed future whose message names the awaited reply in hex.
zr::Future<zr::Done> ZrModelPresetControl::notSent(int64_t awaited) {
  return zr::Future<zr::Done>::failed(
      {zr::FutureError::Cause::failed, QStringLiteral("The reply %1 not sent: no device").arg(zrHexNumber(awaited))});
}
