/*
 * Decodes the device's replies, chosen by address, into shared models held as singletons: global
 * settings, drum, EQ, user IR and clone names, and the current preset. Every payload opens with a
 * 32-bit sub-address, index or type. Pushes for a single preset or global value go through
 * applyPresetPush and applyGlobalPush, which report whether anything changed; a notice event is
 * fired either way. Replies that name a preset row go through the list sync's place, whose
 * callback gets the row where that preset is now. A factory reset shows a loading dialog with a
 * timeout and reloads the device state when it finishes.
 */
#include "model/ZrReplyParser.h"

#include <QDebug>
#include <QStringList>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/usb_tools/ZrMapDataEle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrModelSender.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

using Control = ZrModelPresetControl;

// Payload layouts.
constexpr std::size_t kGlobalDataSize = 51;
constexpr std::size_t kClkOutByte = 46;  // the one byte the layout leaves free
// The drum reply is four 16-bit values and then two single bytes, read at offsets 0 to 9.
constexpr std::size_t kDrumDataSize = 10;
// Each user slot name and preset name is a fixed 17-byte field.
constexpr std::size_t kUserNameSize = 17;
constexpr std::size_t kUserIRNamesAt = 160;
constexpr std::size_t kUserCloneNamesAt = 80;
constexpr std::size_t kPresetListNamesAt = 960;
constexpr std::size_t kPresetListStylesAt = 5040;
constexpr std::size_t kPresetStyleSize = 10;
// The assignments push holds knob data in bytes 0 to 5 and expression data from byte 6 up to 96,
// then one byte per control and slot.
constexpr std::size_t kAssignmentsExpAt = 6;
constexpr std::size_t kAssignmentsCtrlAt = 96;
// The paste push holds the slot position at byte 1, the module at 2 and a 32-bit algorithm id at
// 3, with the floats after them.
constexpr std::size_t kPasteValuesAt = 7;
// Three slot bytes, three index bytes and three 4-byte floats: 3 + 3 + 12 = 18.
constexpr std::size_t kTripleSize = 18;

// These readers take no length of their own; the size checks are made by their callers.
int int32At(ZrBytes bytes, std::size_t at) { return static_cast<int>(CoverCharListToInt(bytes.subspan(at), 4)); }
int int16At(ZrBytes bytes, std::size_t at) { return static_cast<int>(CoverCharListToInt(bytes.subspan(at), 2)); }
int s8At(ZrBytes bytes, std::size_t at) { return static_cast<int>(CoverCharListToInt(bytes.subspan(at), 1)); }
// Every float read here passes through zrFiniteOrZero.
double floatAt(ZrBytes bytes, std::size_t at) { return zrFiniteOrZero(CoverCharListToFloat(bytes.subspan(at))); }

std::vector<int> s8List(ZrBytes bytes, std::size_t at, std::size_t count) {
  std::vector<int> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(s8At(bytes, at + i));
  return list;
}

// Reads at most `size` bytes starting at `at` as the name's text.
QString textAt(ZrBytes bytes, std::size_t at, std::size_t size) { return getDataString(bytes.subspan(at, size)); }

template <class List, class T>
bool setElement(List& list, int index, T value) {
  // An index out of range changes nothing and returns false, so a push for an element the list
  // does not hold is dropped.
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  list[static_cast<std::size_t>(index)] = value;
  return true;
}

template <class T>
bool setElement(std::optional<std::vector<T>>& list, int index, T value) {
  // An absent optional list is treated like an index out of range.
  return list && setElement(*list, index, value);
}

QString hex(int64_t value) { return QString::number(value, 16); }

// The field a global single-value push sets: null for a type code that sets
// no field, or an element its list does not hold yet.
int* globalField(GlobalDataStruct& g, int type) {
  // Checks the list's current length: a list that a whole global reply has not yet filled yields
  // null, and the push is dropped.
  auto element = [](std::vector<int>& list, int index) {
    return index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
  };
  switch (type) {
    case 0x100: return &g.globalDataDevice.version;
    case 0x200: return &g.globalDataDevice.runMode;
    case 0x300: return &g.globalDataDevice.masterVol;
    case 0x400: return &g.globalDataDevice.fxMoveMute;
    case 0x500: return &g.globalDataDevice.fxLinkCab;
    case 0x1100: return &g.globalDataDisplay.displayLanguage;
    case 0x1200: return &g.globalDataDisplay.displayTheme;
    case 0x1400: return &g.globalDataDisplay.displayLight;
    case 0x1500: return &g.globalDataDisplay.displayTime;
    case 0x2100: return &g.globalDataIO.inputLevel;
    case 0x2200: return &g.globalDataIO.inputMode;
    case 0x2300: return element(g.globalDataIO.noCabModel, 0);
    case 0x2301: return element(g.globalDataIO.noCabModel, 1);
    case 0x2400: return &g.globalDataIO.outputAuxInLevel;
    case 0x2500: return &g.globalDataFS.globalTempoSwitch;
    case 0x2600: return &g.globalDataFS.globalBpm;
    case 0x3100: return &g.globalDataUSBAudio.recLevel;
    case 0x3200: return &g.globalDataUSBAudio.outLevel;
    case 0x3300: return &g.globalDataUSBAudio.recAuxIn;
    case 0x3400: return element(g.globalDataUSBAudio.recMode, 0);
    case 0x3401: return element(g.globalDataUSBAudio.recMode, 1);
    case 0x4101: return element(g.globalDataEXPs.exp2Mode, 1);
    case 0x4200: return element(g.globalDataEXPs.exp2FsFun, 0);
    case 0x4202: return element(g.globalDataEXPs.exp2FsFun, 2);
    case 0x5100: return element(g.globalDataFS.recMode, 0);
    case 0x5101: return element(g.globalDataFS.recMode, 1);
    case 0x5200: return &g.globalDataFS.group;
    case 0x6100: return element(g.globalDataMIDI.channel, 0);
    case 0x6101: return element(g.globalDataMIDI.channel, 1);
    case 0x6102: return element(g.globalDataMIDI.channel, 2);
    case 0x6103: return element(g.globalDataMIDI.channel, 3);
    case 0x6200: return &g.globalDataMIDI.inSource;
    case 0x6300: return &g.globalDataMIDI.clkSource;
    case 0x6400: return &g.globalDataMIDI.clkOut;
    case 0x8100: return &g.globalDataDrum.drumState;
    case 0x8300: return &g.globalDataDrum.drumstyle;
    case 0x8400: return &g.globalDataDrum.drumBPM;
    case 0x8500: return &g.globalDataDrum.drumSync;
    case 0x8600: return &g.globalDataDrum.drumVol;
    default: return nullptr;
  }
}

// Type codes the table knows but that set nothing.
bool isKnownGlobalType(int type) {
  // Holds the codes that globalField answers only through a list element, plus the codes
  // applyGlobalPush handles before it, so a missing element is not logged as unhandled.
  return type == Control::kOverloadType || type == Control::kEditedType || type == 0x1300 || type == 0x2300 ||
         type == 0x2301 || type == 0x3400 || type == 0x3401 || type == 0x4101 || type == 0x4200 || type == 0x4202 ||
         type == 0x5100 || type == 0x5101 || type == 0x5300 || type == 0x5400 || type == 0x6100 || type == 0x6101 ||
         type == 0x6102 || type == 0x6103 || type == 0x8200;
}

}  // namespace

ZrReplyParser::ZrReplyParser(zr::Instance& instance) : instance_(instance) {}

// The reset timeout and the reload's callback both capture this, so both are ended before the
// parser goes.
ZrReplyParser::~ZrReplyParser() {
  endFactoryResetDialog();
  reload_.cancel(QStringLiteral("the device's state was dropped"));
}

void ZrReplyParser::analysisData(uint32_t address, const std::vector<uint8_t>& bytes) {
  qInfo().noquote() << QStringLiteral("analysisData：%1").arg(hex(address));
  // Handshake replies carry nothing to read.
  if (address == Control::kHandshakeAddress) return;
  const ZrBytes data(bytes);
  // Every branch below reads the first 32-bit value, so shorter replies are dropped.
  if (data.size() < 4) {
    qCWarning(zrLog).noquote() << QStringLiteral("Reply 0x%1 of %2 bytes not read").arg(hex(address)).arg(data.size());
    return;
  }
  qInfo().noquote() << QStringLiteral("subAddr:%1").arg(hex(static_cast<uint32_t>(int32At(data, 0))));

  switch (address) {
    case Control::kFactoryResetAddress:
      factoryResetProgress(int32At(data, 0));
      return;
    case Control::kPresetDataAddress: {
      zr::Instance& instance = instance_;
      Control& control = instance.singletons().get<Control>();
      // The payload after the 4-byte index is moved into the callback, which owns it, so the data
      // does not depend on `bytes` outliving this call.
      std::vector<uint8_t> preset(bytes.begin() + 4, bytes.end());
      const int index = int32At(data, 0);
      // Gives the preset number recorded when this device index was read, and drops that entry and
      // all older ones. It returns nullopt when no read for the index is on record, and -1 when
      // the number was unknown at send time.
      const std::optional<int> asked = control.takeAskedRead(index);
      control.listSync().place(index, Control::kPresetDataAddress,
                               [&instance, &control, asked, preset = std::move(preset)](int row) {
                                 // Only ever the preset the read asked for: where the row
                                 // holds another, the current preset is asked for again.
                                 if (asked && *asked >= 0 && control.pickAt(row).number != *asked) {
                                   qCWarning(zrLog).noquote()
                                       << QStringLiteral("Preset data for row %1 answers a read of preset %2, "
                                                         "which is no longer there: not taken")
                                              .arg(row)
                                              .arg(*asked);
                                   static_cast<void>(control.requestCurretPerset());
                                   return;
                                 }
                                 ZrModelPreset::read(instance, ZrBytes(preset), row, true);
                               });
      return;
    }
    case Control::kMoveAddress:
      // Both 32-bit values, at bytes 0 and 4, must be present before the list sync hears of the
      // move.
      if (data.size() >= 8) instance_.singletons().get<Control>().listSync().moveEchoed(int32At(data, 0), int32At(data, 4));
      return;
    case Control::kCopyAddress:
      // The copy's echo: "des" (the preset copied) then "src" (the one
      // written over), as the host sent them.
      if (data.size() >= 8) {
        ZrPresetListSync& sync = instance_.singletons().get<Control>().listSync();
        // Placed at the "src" row, the one written over, so answered reports where that preset is
        // now.
        sync.place(int32At(data, 4), Control::kCopyAddress,
                   [&sync](int row) { sync.answered(Control::kCopyAddress, row); });
      }
      return;
    case Control::kPresetValueAddress:
      analysisPersetSingleData(data);
      return;
    case Control::kPresetExportAddress: {
      const int index = int32At(data, 0);
      qInfo() << "export presetIndex:" << index;
      // The event carries the preset's bytes without the 4-byte index.
      instance_.eventBus().fire(ZrPresetExportEvent(index, std::vector<uint8_t>(bytes.begin() + 4, bytes.end())));
      return;
    }
    case Control::kGlobalDataAddress:
      readGlobalData(data);
      return;
    case Control::kGlobalValueAddress:
      analysisGlobalSingleData(data);
      return;
    case Control::kDrumDataAddress:
      readDrumData(data);
      return;
    case Control::kUserIRListAddress:
      readUserIRNames(data);
      return;
    case Control::kUserIRRenameAddress:
    case Control::kUserCloneRenameAddress:
      return;
    case Control::kUserIRWrittenAddress:
    case Control::kOperationAddress:
    case Control::kUserCloneWrittenAddress:
      // These events get the whole reply, the leading sub-address included.
      instance_.eventBus().fire(ZrOperateEvent(address, bytes));
      return;
    case Control::kGlobalEQAddress:
      readGlobalEQ(data);
      return;
    case Control::kGlobalEQSwitchAddress:
      // The switch state is at byte 4.
      if (data.size() >= 8) instance_.singletons().get<ZrGlobalEQModel>().setEQSwitch(instance_, int32At(data, 4), false);
      return;
    case Control::kGlobalEQValueAddress:
      if (data.size() >= 8) {
        qInfo().noquote() << QStringLiteral("eq 单数据 int:%1 ---float:%2").arg(int32At(data, 4)).arg(floatAt(data, 4));
        // The band index is at byte 0 and its float value at byte 4.
        instance_.singletons().get<ZrGlobalEQModel>().setEQValue(instance_, int32At(data, 0), floatAt(data, 4), false);
      }
      return;
    case Control::kUserCloneListAddress:
      readUserCloneNames(data);
      return;
    default:
      qInfo().noquote() << QStringLiteral("未处理的地址1:0x %1").arg(hex(address));
  }
}

// ---- factory reset ------------------------------------------------------------------

void ZrReplyParser::factoryResetProgress(int progress) {
  const zr::DialogSeam& dialogs = instance_.singletons().get<zr::DialogSeam>();
  // A repeated start closes the earlier dialog first, so only one stays open.
  if (progress == kResetStarted) {
    endFactoryResetDialog();
    resetDialog_ = dialogs.showLoading(zrTr(instance_.locale().value(), u"Factory Reset"));
    // The device may never say it has finished: the dialog must not stay.
    resetTimer_ = instance_.timers().oneShot(ZrDeviceWaits::kFactoryResetTimeoutMs, [this] {
      endFactoryResetDialog();
      instance_.singletons().get<zr::DialogSeam>().warn(
          zrTr(instance_.locale().value(), u"Data transfer timeout. Please try again."));
    });
    return;
  }
  // Progress values between start and done change nothing here.
  if (progress != kResetDone) return;
  endFactoryResetDialog();
  // The reset replaced every preset, the current one too: read it all
  // again, the current preset and its edited flag included.
  reload_ = zrRunLoadSequence(zrDeviceStateSteps(instance_));
  // Failures are logged, and only a timeout is also shown to the user.
  reload_.then([this](const zr::Future<zr::Done>::Outcome& outcome) {
    if (outcome.ok()) return;
    qCWarning(zrLog).noquote() << outcome.error->message;
    if (outcome.error->cause == zr::FutureError::Cause::timedOut) {
      instance_.singletons().get<zr::DialogSeam>().warn(
          zrTr(instance_.locale().value(), u"Data transfer timeout. Please try again."));
    }
  });
}

void ZrReplyParser::endFactoryResetDialog() {
  resetTimer_.cancel();
  // 0 means no dialog is open, so this can be called again safely once the dialog is gone. Using
  // find rather than get means a missing dialog seam simply skips the dismiss.
  if (resetDialog_ == 0) return;
  if (const zr::DialogSeam* dialogs = instance_.singletons().find<zr::DialogSeam>()) dialogs->dismiss(resetDialog_);
  resetDialog_ = 0;
}

// ---- whole replies ---------------------------------------------------------------------

void ZrReplyParser::readGlobalData(ZrBytes data) {
  if (data.size() < kGlobalDataSize) {
    qCWarning(zrLog) << "Global settings of" << data.size() << "bytes not read";
    return;
  }
  GlobalDataStruct& shared = instance_.singletons().get<GlobalDataStruct>();
  // Filling a copy and assigning it at the end keeps the values of fields the reply does not
  // cover, such as the drum settings.
  GlobalDataStruct g = shared;
  g.globalDataDevice.version = int16At(data, 0);
  g.globalDataDevice.runMode = data[2];
  g.globalDataDevice.masterVol = data[3];
  g.globalDataDevice.fxMoveMute = data[4];
  g.globalDataDevice.fxLinkCab = data[5];
  g.globalDataDevice.usbDevMode = data[6];
  g.globalDataDisplay.displayLanguage = data[7];
  g.globalDataDisplay.displayTheme = data[8];
  g.globalDataDisplay.displayMode = s8List(data, 9, 2);
  g.globalDataDisplay.displayLight = data[11];
  g.globalDataDisplay.displayTime = int16At(data, 12);
  g.globalDataIO.inputLevel = s8At(data, 14);
  g.globalDataIO.inputMode = data[15];
  g.globalDataIO.noCabModel = s8List(data, 16, 2);
  g.globalDataUSBAudio.recLevel = s8At(data, 18);
  g.globalDataUSBAudio.outLevel = s8At(data, 19);
  g.globalDataUSBAudio.recAuxIn = data[20];
  g.globalDataUSBAudio.recMode = s8List(data, 21, 2);
  g.globalDataEXPs.exp2Mode = s8List(data, 23, 2);
  g.globalDataEXPs.exp2FsFun = s8List(data, 25, 8);
  g.globalDataFS.recMode = s8List(data, 33, 2);
  g.globalDataFS.group = data[35];
  // Four 16-bit channels at bytes 36, 38, 40 and 42.
  g.globalDataMIDI.channel = {int16At(data, 36), int16At(data, 38), int16At(data, 40), int16At(data, 42)};
  g.globalDataMIDI.inSource = data[44];
  g.globalDataMIDI.clkSource = data[45];
  g.globalDataMIDI.clkOut = data[kClkOutByte];
  g.globalDataIO.outputAuxInLevel = data[47];
  g.globalDataFS.globalBpm = int16At(data, 48);
  g.globalDataFS.globalTempoSwitch = data[50];
  shared = std::move(g);
}

void ZrReplyParser::readDrumData(ZrBytes data) {
  if (data.size() < kDrumDataSize) {
    qCWarning(zrLog) << "Drum data of" << data.size() << "bytes not read";
    return;
  }
  // Written straight into the shared struct; the size check above covers bytes 0 to 9.
  GlobalDataDrum& drum = instance_.singletons().get<GlobalDataStruct>().globalDataDrum;
  drum.drumState = int16At(data, 0);
  drum.drumGenre = int16At(data, 2);
  drum.drumstyle = int16At(data, 4);
  drum.drumBPM = int16At(data, 6);
  drum.drumSync = s8At(data, 8);
  drum.drumVol = s8At(data, 9);
  Control& control = instance_.singletons().get<Control>();
  // With drum sync on (1), the drum tempo also becomes the current preset's tempo.
  if (drum.drumSync == 1 && control.currentPreset) control.currentPreset->scene.presetBpm = drum.drumBPM;
}

namespace {

std::optional<QStringList> slotNames(ZrBytes data, std::size_t at, int count) {
  // For example, the IR list needs 160 + 17 × kUserIRSlots bytes, and anything shorter yields
  // nothing.
  if (data.size() < at + kUserNameSize * static_cast<std::size_t>(count)) return std::nullopt;
  QStringList names;
  for (int i = 0; i < count; ++i) names << textAt(data, at + kUserNameSize * static_cast<std::size_t>(i), kUserNameSize);
  return names;
}

}  // namespace

void ZrReplyParser::readUserIRNames(ZrBytes data) {
  ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  const auto names = slotNames(data, kUserIRNamesAt, ZrModelManagerCenter::kUserIRSlots);
  // A cut list says nothing of what the slots hold now.
  catalogue.userIRNamesKnown = names.has_value();
  if (!names) {
    qCWarning(zrLog) << "User IR list of" << data.size() << "bytes not read";
    return;
  }
  catalogue.overrideIRAlgorithmNames(*names);
  catalogue.userIRList.clear();
  for (const QString& name : *names) catalogue.userIRList.push_back({name});
  // The list getModels returns is not used here.
  static_cast<void>(catalogue.getModels(3, QStringLiteral("All")));
}

void ZrReplyParser::readUserCloneNames(ZrBytes data) {
  ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  const auto names = slotNames(data, kUserCloneNamesAt, ZrModelManagerCenter::kUserCloneSlots);
  // As with the IR names, a cut reply marks the clone names unknown.
  catalogue.userCloneNamesKnown = names.has_value();
  if (!names) {
    qCWarning(zrLog) << "User clone list of" << data.size() << "bytes not read";
    return;
  }
  catalogue.overrideCloneAlgorithmNames(*names);
  catalogue.userCloneList.clear();
  for (const QString& name : *names) catalogue.userCloneList.push_back({name});
}

void ZrReplyParser::readGlobalEQ(ZrBytes data) {
  // One float is read per whole 4 bytes and a trailing partial group is ignored, so 41 bytes give
  // 10 values.
  const std::vector<double> values = CoverCharListToFloatList(data, static_cast<int>(data.size() / 4));
  ZrGlobalEQModel& eq = instance_.singletons().get<ZrGlobalEQModel>();
  for (std::size_t i = 0; i < values.size(); ++i) eq.setEQValue(instance_, static_cast<int>(i), zrFiniteOrZero(values[i]), false);
  // The switch state is asked for after the values; its reply arrives at the
  // kGlobalEQSwitchAddress branch of analysisData.
  zrSendRequest(instance_, Control::kGlobalEQSwitchAddress,
                ZrFieldMap{{QStringLiteral("type"), zrInt32Field(Control::kGlobalEQSwitchAddress)}});
}

// ---- single-value pushes -------------------------------------------------------------

void ZrReplyParser::analysisPersetSingleData(ZrBytes data) {
  if (data.size() < 4) return;
  const int subCommand = int32At(data, 0);
  if (!applyPresetPush(subCommand, data.subspan(4))) {
    qInfo().noquote() << QStringLiteral("Preset push 0x%1 (%2 bytes) changed nothing").arg(hex(subCommand)).arg(data.size());
  }
  // The notice fires whether or not the push changed anything.
  instance_.eventBus().fire(ZrMessageNoticeEvent(subCommand));
}

bool ZrReplyParser::applyPresetPush(int subCommand, ZrBytes r) {
  Control& control = instance_.singletons().get<Control>();
  const ZrPresetDimensions& dimensions = control.presetDimensions();
  const int slotCount = dimensions.presetSlotCount;
  const int paramCount = dimensions.presetParamCount;
  const int ctrlCount = dimensions.presetCtrlCount;
  ZrModelPreset* preset = control.currentPreset.get();
  // r is the payload after the 4-byte sub-command.
  auto needs = [&r](std::size_t size) { return r.size() >= size; };

  switch (subCommand) {
    case Control::kPresetRename:
    case Control::kPresetStyle: {
      if (!needs(4)) return false;
      const QString text = getDataString(r.subspan(4));
      // The row is checked now and again inside the callback, because the list can change before
      // place runs it.
      if (int32At(r, 0) < 0 || int32At(r, 0) >= static_cast<int>(control.presetList.size())) return false;
      control.listSync().place(int32At(r, 0), subCommand, [&control, subCommand, text](int index) {
        if (index < 0 || index >= static_cast<int>(control.presetList.size())) return;
        control.rowText(index, subCommand) = text;
        control.listSync().answered(subCommand, index);
      });
      return true;
    }
    case Control::kKnobModule:
    case Control::kKnobParam: {
      if (!needs(8) || !preset) return false;
      // The element index is at byte 0 and the value at byte 4.
      ZrIntList& list = subCommand == Control::kKnobModule ? preset->qKnob.quickAccessKnobTargetObject
                                                           : preset->qKnob.quickAccessKnobTargetAlgorParam;
      return setElement(list, int32At(r, 0), int32At(r, 4));
    }
    case Control::kFSTap:
    case Control::kFSHold:
    case Control::kFSABTap: {
      if (!needs(8) || !preset) return false;
      ZrIntList& list = subCommand == Control::kFSTap    ? preset->fs.stompFSClick
                        : subCommand == Control::kFSHold ? preset->fs.stompFSHold
                                                         : preset->fs.stompFSABClick;
      return setElement(list, int32At(r, 0), int32At(r, 4));
    }
    case Control::kFSReset:
      return preset && preset->readFSData(r);
    case Control::kChainBlock:
      qInfo().noquote() << QStringLiteral("eff:") << QByteArray(reinterpret_cast<const char*>(r.data()), static_cast<qsizetype>(r.size())).toHex(' ');
      return preset && preset->readEffectData(r, true);
    case Control::kChainPaste: {
      // Needs 7 + 4 × paramCount bytes; for example, 8 parameters need 39.
      if (!needs(kPasteValuesAt + 4 * static_cast<std::size_t>(paramCount)) || !preset) return false;
      const int module = s8At(r, 2);
      const int algorithmId = int32At(r, 3);
      const std::vector<double> values = CoverCharListToFloatList(r.subspan(kPasteValuesAt), paramCount);
      // Byte 1 is a slot position that slotIdAt turns into a slot id. A negative id or an unknown
      // algorithm drops the push.
      const int slotId = control.slotIdAt(s8At(r, 1));
      const auto algorithm = instance_.singletons().get<ZrModelManagerCenter>().getAlgorithm(module, algorithmId);
      if (slotId < 0 || !algorithm) return false;
      // Only knobs whose index falls inside the pasted values are set, each one by the knob's ID.
      for (const auto& knob : algorithm->knobList) {
        if (knob->knobIndex < paramCount) {
          control.setParameterValue(slotId, knob->ID, zrFiniteOrZero(values[static_cast<std::size_t>(knob->knobIndex)]));
        }
      }
      return true;
    }
    case Control::kAssignments: {
      // For example, 4 controls over 10 slots need 96 + 40 = 136 bytes.
      const std::size_t ctrlBytes = static_cast<std::size_t>(ctrlCount) * static_cast<std::size_t>(slotCount);
      if (!needs(kAssignmentsCtrlAt + ctrlBytes) || !preset) return false;
      // The expression data gets a leading zero byte before bytes 6 to 95, 91 bytes in all.
      std::vector<uint8_t> exp{0};
      exp.insert(exp.end(), r.begin() + kAssignmentsExpAt, r.begin() + kAssignmentsCtrlAt);
      // One int per byte, one control after another.
      const std::vector<int> ctrl(r.begin() + kAssignmentsCtrlAt, r.begin() + kAssignmentsCtrlAt + ctrlBytes);
      preset->readKnobData(r.first(kAssignmentsExpAt));
      preset->readExpData(exp);
      preset->ctrl.ctrlTargetSlot = ctrl;
      return true;
    }
    case Control::kParameterValue: {
      if (!needs(12)) return false;
      const int slotId = int32At(r, 0);
      const int index = int32At(r, 4);
      const double value = floatAt(r, 8);
      // An index past the slot's paramCount would land in the next slot.
      if (index < 0 || index >= paramCount) return false;
      const bool stored = preset && slotId >= 0 && slotId < slotCount && control.setParameterValue(slotId, index, value);
      // The sync runs with the pushed values even when nothing was stored.
      control.searchSync(slotId, index, value, true);
      return stored;
    }
    case Control::kSlotSwitch:
      if (!needs(8) || !preset) return false;
      return setElement(preset->slot.effectSlotState, int32At(r, 0), int32At(r, 4));
    case Control::kPresetVolume:
    case Control::kPresetTempo:
      if (!needs(4) || !preset) return false;
      (subCommand == Control::kPresetVolume ? preset->scene.presetVol : preset->scene.presetBpm) = int32At(r, 0);
      return true;
    case Control::kSlotStates:
      if (!preset) return false;
      // One byte per slot, taken from the whole payload with no length check, so an empty payload
      // empties the list.
      preset->slot.effectSlotState = s8List(r, 0, r.size());
      return true;
    case Control::kParameterTriple:
    case Control::kParameterTriple2: {
      if (!needs(kTripleSize)) return false;
      bool stored = false;
      // Entry k has its slot at byte k, its index at byte 3 + k and its float at 6 + 4k, so the
      // last float ends at byte 18. A bad entry is skipped while the others still apply, and true
      // means at least one was stored.
      for (std::size_t k = 0; k < 3; ++k) {
        const int slotId = s8At(r, k);
        const int index = s8At(r, 3 + k);
        const double value = floatAt(r, 6 + 4 * k);
        qInfo().noquote() << QStringLiteral("slotId:%1 --- algId:%2 --- value:%3").arg(slotId).arg(index).arg(value);
        if (preset && slotId >= 0 && slotId < slotCount && index >= 0 && index < paramCount) {
          stored = control.setParameterValue(slotId, index, value) || stored;
        }
      }
      return stored;
    }
    case Control::kExpTarget:
    case Control::kExpMin:
    case Control::kExpMax: {
      // Target pushes carry four values after the two indices (24 bytes); min and max pushes carry
      // one float (12 bytes).
      if (!needs(subCommand == Control::kExpTarget ? 24 : 12) || !preset) return false;
      const int index = int32At(r, 0);
      const int ctrlIndex = int32At(r, 4);
      if (index < 0 || index >= Control::kExpAssignments || ctrlIndex < 0 || ctrlIndex >= Control::kExpTargets) {
        return false;
      }
      // Flat index: with kExpTargets of 3, assignment 1 target 2 is element 5.
      const int i = index * Control::kExpTargets + ctrlIndex;
      ZrModelPresetExp& exp = preset->exp;
      if (subCommand == Control::kExpMin) return setElement(exp.expTargetAlgorMin, i, floatAt(r, 8));
      if (subCommand == Control::kExpMax) return setElement(exp.expTargetAlgorMax, i, floatAt(r, 8));
      // All four lists or none.
      ZrModelPresetExp changed = exp;
      if (!setElement(changed.expTargetAlgorObjectList, i, int32At(r, 8)) ||
          !setElement(changed.expTargetAlgorEffectNum, i, int32At(r, 12)) ||
          !setElement(changed.expTargetAlgorMin, i, floatAt(r, 16)) ||
          !setElement(changed.expTargetAlgorMax, i, floatAt(r, 20))) {
        return false;
      }
      exp = std::move(changed);
      return true;
    }
    case Control::kCtrlSwitch: {
      if (!needs(12) || !preset) return false;
      const int index = int32At(r, 0);
      const int ctrlIndex = int32At(r, 4);
      if (index < 0 || index >= ctrlCount || ctrlIndex < 0 || ctrlIndex >= slotCount) return false;
      // Stored at index × slotCount + ctrlIndex, the same layout the kAssignments push fills.
      return setElement(preset->ctrl.ctrlTargetSlot, index * slotCount + ctrlIndex, int32At(r, 8));
    }
    case Control::kPresetList: {
      constexpr auto rows = static_cast<std::size_t>(Control::kPresetCount);
      // A cut list is reported to the sync and not applied.
      if (!needs(kPresetListStylesAt + kPresetStyleSize * rows)) {
        control.listSync().listAnswerCut();
        return false;
      }
      std::vector<ZrPresetListModel> list(rows);
      for (std::size_t i = 0; i < rows; ++i) {
        // Row i has its number at 4i, its name at 960 + 17i and its style at 5040 + 10i.
        list[i].number = int32At(r, 4 * i);
        list[i].name = textAt(r, kPresetListNamesAt + kUserNameSize * i, kUserNameSize);
        const QString style = textAt(r, kPresetListStylesAt + kPresetStyleSize * i, kPresetStyleSize);
        // An empty style is shown as "-".
        list[i].style = style.isEmpty() ? QStringLiteral("-") : style;
      }
      // The list's gate decides whether this answer is the device's list now.
      control.listSync().listAnswered(std::move(list));
      return true;
    }
    case Control::kCurrentPreset: {
      if (!needs(4)) return false;
      // Once the row is placed, it is marked as the device's, its data is read, and then the sync
      // is told the answer came.
      control.listSync().place(int32At(r, 0), subCommand, [&control](int row) {
        control.devicePlays(row);
        control.requestPresetWithIndex(row);
        control.listSync().answered(Control::kCurrentPreset, row);
      });
      return true;
    }
    default:
      qInfo().noquote() << QStringLiteral("预设数据单参数子命令为处理");
      qInfo().noquote() << QStringLiteral("未处理的地址2:0x%1").arg(hex(subCommand));
      return false;
  }
}

void ZrReplyParser::analysisGlobalSingleData(ZrBytes data) {
  if (data.size() < 4) return;
  const int type = int32At(data, 0);
  if (!applyGlobalPush(type, data)) {
    qInfo().noquote() << QStringLiteral("Global push 0x%1 (%2 bytes) changed nothing").arg(hex(type)).arg(data.size());
  }
  instance_.eventBus().fire(ZrMessageNoticeEvent(type));
}

bool ZrReplyParser::applyGlobalPush(int type, ZrBytes data) {
  GlobalDataStruct& global = instance_.singletons().get<GlobalDataStruct>();
  Control& control = instance_.singletons().get<Control>();
  if (type == 0x1300) {
    // The caller already checked for 4 bytes, so this subtraction cannot underflow; the rest must
    // be whole 4-byte values.
    if ((data.size() - 4) % 4 != 0) return false;
    const std::vector<int64_t> values = CoverIntListToSigned(data.subspan(4), 4);
    global.globalDataDisplay.displayMode.assign(values.begin(), values.end());
    return true;
  }
  if (type == 0x5300 || type == 0x5400) {
    qInfo().noquote() << QStringLiteral("%1 未处理").arg(type);
    return false;
  }
  // Every remaining type reads a 32-bit value at byte 4.
  if (data.size() < 8) return false;
  const int value = int32At(data, 4);
  switch (type) {
    case Control::kOverloadType:
      control.overloadState = value;
      return true;
    case Control::kEditedType:
      // The device's edited state is recorded even when no preset is loaded; only the preset's own
      // flag needs one.
      control.deviceEdited(value != 0);
      if (!control.currentPreset) return false;
      control.currentPreset->edited = value;
      return true;
    case 0x8200:
      // The style is in bytes 4 to 5 and the genre in bytes 6 to 7.
      global.globalDataDrum.drumstyle = int16At(data, 4);
      global.globalDataDrum.drumGenre = int16At(data, 6);
      return true;
    default:
      break;
  }
  int* field = globalField(global, type);
  if (!field) {
    if (!isKnownGlobalType(type)) {
      qInfo().noquote() << QStringLiteral("全局数据子命令为处理");
      qInfo().noquote() << QStringLiteral("未处理的地址3:0x%1").arg(hex(type));
    }
    return false;
  }
  *field = value;
  // As in readDrumData, a drum tempo under drum sync also sets the current preset's tempo.
  if (type == 0x8400 && global.globalDataDrum.drumSync == 1 && control.currentPreset) {
    control.currentPreset->scene.presetBpm = value;
  }
  return true;
}
