#pragma once
// The preset controller of one instance: the device's preset list, the
// preset loaded as current and its index, the preset copied for pasting and
// the last overload value; the commands that change or read them on the
// device; the local reads and edits of the current preset's chain and
// parameters. Reached as `sharedInstance`
// (`instance.singletons().get<ZrModelPresetControl>()`), dropped on
// disconnect by cleanCache and built fresh at the next use.
//
// The instance addresses slots and parameters (s * F + k) with the
// dimensions of its current preset, adopted when a preset becomes current
// (a settings window's preset brings them in its JSON form); until then they
// are the defaults (12 slots, 16 parameters).
//
// Commands (ZrPresetCommands.cpp) go to the instance's current device
// through zrSendWrite / zrSendRequest: without a device nothing is sent or
// queued, the command returns false and writes a console line, never
// throws. Local changes listed as "before sending" are made either way,
// those "after sending" only when the message went out. Positions, slot ids
// and indices are sent as given (a 1-byte field keeps the low byte).
//
// Requests that wait (ZrPresetRequests.cpp) return a zr::Future that
// completes when the awaited notice has arrived, or fails naming it: not
// sent (no device), timed out, cancelled. Without `toWait` the future is
// done once the request went out.
//
// Replies are read by ZrReplyParser, installed in the instance's device link
// (installDataModel); analysisData is its entry point.
//
// Local reads never index past a list: a missing list, element or value
// reads as "none" (-1, the default, nothing), and a local write that would
// land outside its list is skipped.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/EventBus/ZrEvents.h"
#include "common/usb_tools/ZrMapDataEle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrModelPreset.h"
#include "model/ZrPresetDimensions.h"
#include "model/ZrPresetListModel.h"
#include "model/ZrPresetListSync.h"
#include "runtime/Future.h"
#include "runtime/ListenerList.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}

class ZrModelPresetControl {
 public:
  // ---- addresses, sub-commands and type codes ----------------------------------
  static constexpr uint32_t kSaveAddress = 0x05000001;
  static constexpr uint32_t kMoveAddress = 0x05000003;
  static constexpr uint32_t kDeleteAddress = 0x05000005;
  static constexpr uint32_t kCopyAddress = 0x05000006;
  static constexpr uint32_t kFactoryResetAddress = 0x05000007;
  static constexpr uint32_t kPresetDataAddress = 0x10000000;
  static constexpr uint32_t kPresetValueAddress = 0x10000001;
  static constexpr uint32_t kPresetExportAddress = 0x10000002;
  static constexpr uint32_t kGlobalDataAddress = 0x11000000;
  static constexpr uint32_t kGlobalValueAddress = 0x11000001;
  static constexpr uint32_t kHandshakeAddress = 0x12000000;
  static constexpr uint32_t kDrumDataAddress = 0x13000000;
  static constexpr uint32_t kUserIRListAddress = 0x14000000;
  static constexpr uint32_t kUserIRRenameAddress = 0x14000002;
  static constexpr uint32_t kUserIRWrittenAddress = 0x14000003;
  static constexpr uint32_t kGlobalEQAddress = 0x16000000;
  static constexpr uint32_t kGlobalEQSwitchAddress = 0x16000001;
  static constexpr uint32_t kGlobalEQValueAddress = 0x16000002;
  static constexpr uint32_t kOperationAddress = 0x17000000;
  static constexpr uint32_t kUserCloneListAddress = 0x18000000;
  static constexpr uint32_t kUserCloneRenameAddress = 0x18000002;
  static constexpr uint32_t kUserCloneWrittenAddress = 0x18000003;

  // Sub-commands of 0x10000001.
  static constexpr int kPresetRename = 0x01010001;
  static constexpr int kPresetStyle = 0x01010004;
  static constexpr int kKnobModule = 0x01020001;
  static constexpr int kKnobParam = 0x01020002;
  static constexpr int kFSTap = 0x01030001;
  static constexpr int kFSHold = 0x01030002;
  static constexpr int kFSABTap = 0x01030003;
  static constexpr int kFSReset = 0x01030004;
  static constexpr int kChainBlock = 0x01040000;
  static constexpr int kChainChange = 0x01040001;
  static constexpr int kAlgorithmChange = 0x01040002;
  static constexpr int kChainPaste = 0x01040003;
  static constexpr int kAssignments = 0x01040004;
  static constexpr int kParameterValue = 0x01050001;
  static constexpr int kSlotSwitch = 0x01050002;
  static constexpr int kPresetVolume = 0x01050003;
  static constexpr int kPresetTempo = 0x01050004;
  static constexpr int kSlotStates = 0x01050007;
  static constexpr int kParameterTriple = 0x01050008;
  static constexpr int kParameterTriple2 = 0x01050009;
  static constexpr int kExpTarget = 0x01070002;
  static constexpr int kExpMin = 0x01070003;
  static constexpr int kExpMax = 0x01070004;
  static constexpr int kCtrlSwitch = 0x01080001;
  static constexpr int kPresetList = 0x010A0000;
  static constexpr int kCurrentPreset = 0x010A0001;
  // Type codes of 0x11000001 that are not global settings.
  static constexpr int kOverloadType = 0x700;
  static constexpr int kEditedType = 0x800;

  static constexpr int kPresetCount = 240;
  // Text fields: preset name, preset style, user slot name.
  static constexpr int kPresetNameSize = 17;
  static constexpr int kPresetStyleSize = 10;
  static constexpr int kUserSlotNameSize = 16;
  // Expression assignments: 3 pedals (index) of 3 targets (ctrlIndex).
  static constexpr int kExpAssignments = 3;
  static constexpr int kExpTargets = 3;
  // The range an expression target without a parameter gets.
  static constexpr double kExpDefaultMin = 0.0;
  static constexpr double kExpDefaultMax = 100.0;

  explicit ZrModelPresetControl(zr::Instance& instance);
  ~ZrModelPresetControl();
  ZrModelPresetControl(const ZrModelPresetControl&) = delete;
  ZrModelPresetControl& operator=(const ZrModelPresetControl&) = delete;

  // Makes `preset` (not null) current at `index`: it takes the edited flag of the
  // preset it replaces (when there is one), the instance adopts its
  // dimensions, and its tempo-sync switches set their linked parameters'
  // display in the catalogue (nothing is sent).
  void setCurrentPreset(std::shared_ptr<ZrModelPreset> preset, int index);

  // The dimensions slots and parameters are addressed with.
  const ZrPresetDimensions& presetDimensions() const { return presetDimensions_; }

  // ---- writes (kind 0x12) --------------------------------------------------------
  // The commands that name a preset go through the list's gate
  // (ZrPresetListSync) with the preset the user chose, by its number: they
  // go out at once while the list is in step with the device's, and wait
  // otherwise, then go to that preset wherever it is by then, or are given
  // up (the user is told). They return true once sent, waiting or given up;
  // false when nothing went out (no device). `done` runs when one went out
  // (with its row) or was given up (with nothing).
  //
  // Each takes the preset as a ZrPresetPick, made from what the window drew
  // when the user chose it (pickAt at that moment); the forms that take a
  // row pick the preset shown there now, for callers whose call is the
  // moment of choosing.
  using Done = std::function<void(std::optional<int> row)>;

  // The preset shown at `row` now (number -1 when there is none).
  ZrPresetPick pickAt(int row) const;
  // The preset the device plays, as the device last said (number -1 before
  // it said).
  ZrPresetPick playingPick() const { return {workingCopy_.number}; }
  // Where the picked preset is in the list now.
  std::optional<int> rowOf(ZrPresetPick pick) const;
  // A listed row's name or style (`subCommand`: kPresetRename or
  // kPresetStyle).
  QString& rowText(int row, int subCommand);
  // The same for several: the presets shown at `rows` now, and where picked
  // presets are now (-1 for one that is not listed).
  std::vector<ZrPresetPick> picksAt(const std::vector<int>& rows) const;
  std::vector<int> rowsOf(const std::vector<ZrPresetPick>& picks) const;

  // Saves the device's working copy (that of `played`) over the preset
  // `target`, only while the device still plays `played`. Once the device
  // said it took it: the current preset's name when the target is the
  // current index, and the preset unedited.
  bool savePreset(ZrPresetPick target, ZrPresetPick played, const QString& presetName, Done done = {});
  bool savePreset(int pos, const QString& presetName, Done done = {});
  // Saves the edited preset `played` into its own slot, under that row's
  // name, only while the device still plays it (`played`: the preset the
  // device played when the user was asked; without it, the one it plays
  // now). False, sending nothing, without such a row or a device.
  bool saveEditedPreset(std::optional<ZrPresetPick> played = std::nullopt);
  // After sending: the row moves, and the current index and the copied one
  // stay on their presets; the move waits for its echo. Rows that are not
  // there: nothing happens, nothing is sent.
  bool movePreset(int newIndex, ZrPresetPick preset);
  bool movePreset(int newIndex, int oldIndex);
  // After sending: nothing is copied any more when it was the copied preset.
  bool deletePreset(ZrPresetPick preset, Done done = {});
  bool deletePreset(int index, Done done = {});
  // Sends "des" = source, "src" = target. Before sending (when the gate
  // sends): the target's row takes the name and style of the source. Rows
  // that are not there: nothing.
  bool copyPreset(ZrPresetPick target, ZrPresetPick source, Done done = {});
  bool copyPreset(int target, int source, Done done = {});
  // After sending: the row shows the new name (style).
  bool presetRename(ZrPresetPick preset, const QString& presetName);
  bool presetRename(int index, const QString& presetName);
  bool editPresetStyle(ZrPresetPick preset, const QString& style);
  bool editPresetStyle(int index, const QString& style);
  bool setKnobModule(int index, int value);
  bool setKnobParam(int index, int value);
  // `type`: kFSTap, kFSHold or kFSABTap.
  bool setFSSettings(int type, int index, int value);
  bool resetFS();
  // Insert (-1, p, mod, alg), remove (p, -1, 0, 0), move (a, b, -1, -1),
  // replace (p, p, mod, alg).
  bool changeEffectChain(int oldPosition, int newPosition, int module, int algorithm);
  bool changeAlgro(int slotId, int moduleId, int algorithm);
  // Sends the paste and waits for its notice 0x01040003. Without a device
  // nothing waits: the future has failed already ("not sent").
  zr::Future<zr::Done> pasteEffectChain(int oldPosition, int newPosition, int module, int algorithm,
                                                    const std::vector<double>& parameters);
  bool effectSwitch(int position, bool on);
  // Parameter `paraIndex` of the slot at the chain editor's selected
  // position (ZrChainSelection); false without an editor.
  bool algKnobChangeValue(int paraIndex, double value);
  bool setPresetVol(int value);
  bool setPresetBPM(int value);
  // Without `param`: -1 when target is -1, else 0. Min and max are those of
  // the target slot's parameter at that position; 0 and 100 when the target
  // is no slot of the current preset or there is no such parameter.
  bool setExpTarget(int index, int ctrlIndex, int target, std::optional<int> param = std::nullopt);
  bool setExpMinValue(int index, int ctrlIndex, double value);
  bool setExpMaxValue(int index, int ctrlIndex, double value);
  bool setCtrlOnOff(int index, int ctrlIndex, int value);
  // Below 0 wraps to 239, 240 and above to 0.
  bool changeCurretIndex(int index);
  // `leaves`: the working copy whose edits the user chose to leave (a save
  // question about that copy answered without saving). A switch that would
  // drop any other edits asks first.
  bool switchTo(ZrPresetPick preset, Done done = {}, std::optional<std::uint64_t> leaves = std::nullopt);
  // How many switches were asked for so far. A switch planned to follow an
  // answer a moment later (a save question's Continue, Save As) goes only
  // when no other was asked for meanwhile: that one is the user's newer
  // choice.
  std::uint64_t switchesAsked() const { return switchesAsked_; }
  // After sending: the rename's notice, then the list is read again.
  bool renameUserIr(int id, const QString& name);
  bool renameUserClone(int id, const QString& name);
  // Sends the block list of a ".prst" file to preset `index`; false,
  // sending nothing and changing no row, when the file does not decode to a
  // block list that reads, or there is no device. After sending the row
  // takes the file's name and style.
  bool importPreset(const QString& path, ZrPresetPick preset, Done done = {});
  bool importPreset(const QString& path, int index, Done done = {});

  // ---- the list in step with the device's (ZrPresetListSync) ---------------------
  ZrPresetListSync& listSync() { return *sync_; }
  // The list is in step: commands naming rows go out at once.
  bool listInStep() const;
  // The row of the preset the device plays, as it last said; nothing
  // before it said or when the list does not hold it. (The current index
  // may name a preset clicked but not yet switched to.)
  std::optional<int> playingIndex() const { return rowOf(playingPick()); }
  // The device's working copy, as the device said.
  const ZrWorkingCopy& workingCopy() const { return workingCopy_; }
  // The device said it plays the preset at `row` (its own switch, the
  // answer to a switch, or to a read of the current preset).
  void devicePlays(int row);
  // The device said whether its working copy holds edits.
  void deviceEdited(bool edited);
  // The list's order changed (a move sent, a list taken as the device's):
  // `numbersBefore` are the rows' numbers before it, so that a listener
  // keeps what it marks on the same presets. Heard at once, before anything
  // else can use the new rows.
  [[nodiscard]] zr::Subscription onListChanged(std::function<void(const std::vector<int>& numbersBefore)> listener);
  // Where the row at `position` is after the row at `from` moved to `to`.
  static int positionAfterMove(int position, int from, int to);
  // For the gate: the list read (false: no device), a list taken as the
  // device's (the current, copied and played indices stay on their presets,
  // told by number), and the save of the edited preset as a command.
  bool sendListRequest();
  void replaceList(std::vector<ZrPresetListModel> list);
  ZrPlaceCommand saveEditedCommand(ZrPresetPick played);

  // ---- requests (kind 0x11) --------------------------------------------------------
  // The preset at `index` now, read through the gate (readPreset) from a
  // zero-delay timer: several calls in one turn send one request, for the
  // last one.
  void requestPresetWithIndex(int index);
  bool requestPresetExportWithIndex(int index);
  // Preset data for `deviceIndex` came: the number of the preset the read
  // that went there asked for (-1 for a row the list did not hold then), or
  // nothing when no read awaited an answer there.
  std::optional<int> takeAskedRead(int deviceIndex);
  // The preset read for an export, through the list's gate: `done` hears
  // the row the read went to (its answer names that index), or nothing.
  bool readPresetForExport(ZrPresetPick preset, Done done);
  // The preset's data read again (it becomes current), through the gate. A
  // later read replaces one still waiting there: only the newest names the
  // preset to show.
  bool readPreset(ZrPresetPick preset);
  // The load requests: each completes on its notice (3.102's order is the
  // order of these declarations).
  zr::Future<zr::Done> startLoadPresetList();
  zr::Future<zr::Done> requestCurretPerset(bool toWait = false);
  zr::Future<zr::Done> checkPresetIfModified();
  zr::Future<zr::Done> requestUserIrList(bool toWait = false);
  zr::Future<zr::Done> requestUserCloneList(bool toWait = false);
  zr::Future<zr::Done> requestGlobalData();
  zr::Future<zr::Done> requestDrumData();
  zr::Future<zr::Done> requestGlobalEQ();

  // ZrDeviceWaits::waitForResult of the instance.
  zr::Future<ZrMessageNoticeEvent> waitForResult(int64_t cmd, qint64 timeoutMs);

  // One reply: the instance's ZrReplyParser.
  void analysisData(uint32_t address, const std::vector<uint8_t>& data);

  // ---- the current preset, locally --------------------------------------------------
  // The slot id at chain position `position`; -1 for an empty position or a
  // missing preset, list or element.
  int slotIdAt(int position) const;
  int getModuleIdWithIndex(int position) const;
  int getAlgroNumberWithIndex(int position) const;
  bool getModuleSwitchWithIndex(int position) const;
  int getSlotIndexWithId(int slotId) const;
  // The slot's F parameter values; nothing for a slot outside 0 to C - 1,
  // no current preset, or values the preset does not hold.
  std::optional<std::vector<double>> getAlgParams(int slotId) const;
  // Parameter `parameterId` of slot `slotId`, when the preset holds it.
  std::optional<double> parameterValue(int slotId, int parameterId) const;
  // Sets it; false (nothing changed) when the preset does not hold it.
  bool setParameterValue(int slotId, int parameterId, double value);

  // The module and algorithm of slot `slotId` as the tempo-sync switching
  // looks them up: -1 and 0 for slot -1; -1 and -1 when the preset, a list
  // or an element is missing.
  struct SlotAlgorithm {
    int module = -1;
    int fxid = -1;
  };
  SlotAlgorithm slotAlgorithm(int slotId) const;

  bool setCurretAlgID(int slotId, int algId);
  void setDefaultParamWithAlgID(int slotId, int algId);
  void setSelectAlgor(int slotId, int module, int algId);
  void algKnobChangeSyncValue(int paraIndex, double value);
  void algKnobChangeSyncValueWithSlotID(int slotId, int paraIndex, double value);
  void searchSync(int slotId, int paraIndex, double value, bool fromDevice);

  // "01-A Name" with the name escaped for a file name (strPathToUrlPath);
  // the number alone (and the blank) when the row is not there.
  QString getPresetNameWithPresetNumber(int index) const;

  int currentPresetIndex = 0;
  // The row of the preset copied for pasting, -1 for none. It follows its
  // preset through moves (a paste copies that preset, under the name it has
  // then) and is dropped when that preset is deleted.
  int copyPresetIndex = -1;
  int overloadState = 0;  // last value of the device's overload push
  std::shared_ptr<ZrModelPreset> currentPreset;
  std::vector<ZrPresetListModel> presetList;
  // The pending coalesced preset read.
  zr::Timer requestTimer;

 private:
  // A request that completes on the notice `awaited` (when `toWait`).
  zr::Future<zr::Done> requestAndWait(uint32_t address, std::optional<ZrFieldMap> fields, int64_t awaited,
                                      qint64 timeoutMs, bool toWait = true);
  // A wait that cannot start: nothing was sent.
  static zr::Future<zr::Done> notSent(int64_t awaited);
  bool hasRow(int index) const { return index >= 0 && index < static_cast<int>(presetList.size()); }
  // The slot id at the chain editor's selected position, or nothing.
  std::optional<int> selectedSlotId() const;
  void reapplyTempoSync();

  // Moves row `from` to `to` in presetList only.
  void moveRow(int from, int to);
  std::optional<int> numberAt(int index) const;
  std::vector<int> numbers() const;
  void tellListChanged(const std::vector<int>& numbersBefore);
  // The commands as the gate sends them, to the row it found.
  bool sendSwitch(int row);
  bool sendSave(int row, const QString& presetName);
  // What a save awaits from the device and does once it was taken.
  void answerSave(ZrPlaceCommand& command, const QString& presetName);
  bool sendMove(int from, int to);
  bool sendPresetRead(int index);
  // A rename or style of a preset (`what`: its name for the gate).
  bool sendRowText(const char* what, int subCommand, ZrPresetPick preset, const QString& field, const QString& text,
                   int size);

  // The preset reads that await their answer, oldest first: the row each
  // went to and the preset it asked for.
  struct AskedRead {
    int row;
    int number;
  };
  static constexpr std::size_t kAskedReadsKept = 16;

  zr::Instance& instance_;
  ZrPresetDimensions presetDimensions_;
  std::deque<AskedRead> askedReads_;
  // The preset reads asked for so far (readPreset).
  std::uint64_t presetReads_ = 0;
  ZrWorkingCopy workingCopy_;
  std::uint64_t switchesAsked_ = 0;
  zr::ListenerList<std::function<void(const std::vector<int>&)>> listChangedListeners_;
  std::unique_ptr<ZrPresetListSync> sync_;
};
