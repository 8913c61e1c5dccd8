#pragma once
// The effect catalogue of one instance (`sharedInstance`:
// instance.singletons().get<ZrModelManagerCenter>()): the module categories,
// their algorithms and parameters read from the asset
// "assets/alg/alg_data.json", every lookup made of them, the names of the
// device's user IR and clone slots laid over the catalogue's IR and clone
// algorithms, the progress of the IR and clone imports, and the switching
// of tempo-synced parameters.
//
// Building it starts the first load (onInit). Each load reads the asset
// aside and swaps the new catalogue in whole; a load that fails keeps the
// catalogue in use and names its fault (lastError). cleanCache leaves the
// catalogue, the user slot lists and the progress values alone; it only
// makes the slot names unknown.
//
// Readiness: isCatalogueReady() is the one test every user of the
// catalogue's shape makes (the after-connect load's completion, the Preset
// Settings window's tabs): the last load ended without error and the
// catalogue holds the categories 0 to 15. Someone waiting for it subscribes
// to ZrloadJsonFinishEvent first, then checks.
//
// Lookups never create entries; missing categories, algorithms and
// parameters give null, an empty list or -1.
//
// Threads: GUI thread of the owning instance only.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "model/ZrAlgorithmModel.h"
#include "model/ZrPresetListModel.h"
#include "runtime/Future.h"
#include "runtime/Observable.h"

namespace zr {
class Instance;
}

class ZrModelManagerCenter {
 public:
  // The device's module ids run from 0 to this count - 1.
  static constexpr int kModuleCount = 16;
  // Where the user slots' algorithms are: the category at this position
  // (name overlays) or with this index (the IR model list).
  static constexpr int kUserIRCategory = 6;
  static constexpr int kUserCloneCategory = 11;
  static constexpr int kUserIRSlots = 20;
  static constexpr int kUserCloneSlots = 10;
  // The first user slot algorithm ids; slot i is this + i.
  static constexpr int kUserIRFirstFxid = 0x0A100000;
  static constexpr int kUserCloneFirstFxid = 0x0F000000;
  // A user IR name longer than this shows as "ERROR" in the IR model list.
  static constexpr int kUserIRNameMax = 17;
  // What a tempo-sync switch gives its linked parameter while on.
  static constexpr const char* kSyncedCodeing = "0x99999999";
  static constexpr double kSyncedMin = 0.0;
  static constexpr double kSyncedMax = 10.0;
  static constexpr double kSyncedDefault = 4.0;
  static constexpr double kSyncedStep = 1.0;

  explicit ZrModelManagerCenter(zr::Instance& instance);
  // The instance's catalogue (`sharedInstance`).
  static ZrModelManagerCenter& of(zr::Instance& instance);
  ZrModelManagerCenter(const ZrModelManagerCenter&) = delete;
  ZrModelManagerCenter& operator=(const ZrModelManagerCenter&) = delete;

  // Reads and parses the asset on a later turn of the instance's loop;
  // completes when the new catalogue is in (ZrloadJsonFinishEvent fired), or
  // fails naming the fault, the catalogue in use unchanged.
  zr::Future<zr::Done> onInit();
  // Parses `jsonText` now and swaps it in as onInit does; false (the old
  // catalogue kept, lastError set) when it does not read.
  bool loadFromText(QByteArrayView jsonText);

  bool isCatalogueReady() const;
  // The fault of the last load, empty after one that read.
  const QString& lastError() const { return lastError_; }

  const ZrCategoryList& categoryList() const { return categoryList_; }
  // The first category with that index, or null.
  std::shared_ptr<ZrModuleCategory> categoryWithIndex(int categoryIndex) const;

  std::shared_ptr<ZrAlgorithmModel> getAlgorithm(int categoryIndex, int fxid) const;
  std::shared_ptr<ZrAlgorithmModel> getAlgorithmWithIndex(int categoryIndex) const;
  std::shared_ptr<ZrModuleCategory> getCategortWithModel(const std::shared_ptr<ZrAlgorithmModel>& algorithm) const;
  // The index of the category named `name` with its blanks removed; -1.
  int getCatagoryIdWithName(const QString& name) const;
  QStringList getAllClassifyName(int categoryIndex) const;
  // "All": the category's own list; the category named "IR": the user IR
  // list (AddUserIRList); else the algorithms of that classification. A
  // missing category gives an empty list.
  std::shared_ptr<ZrAlgorithmList> getModels(int categoryIndex, const QString& classify) const;
  // Appends one IR algorithm per user IR entry, named after it ("ERROR"
  // when the name is longer than 17 characters); an entry without an
  // algorithm is skipped.
  ZrAlgorithmList& AddUserIRList(ZrAlgorithmList& list) const;
  int getAlgrListIndex(int categoryIndex, int fxid, const std::optional<QString>& classify = std::nullopt) const;
  int getKnobIndex(int categoryIndex, int fxid, int parameterId) const;
  std::shared_ptr<ZrKnobModel> getKnobWithIndex(int categoryIndex, int fxid, int position) const;

  // Algorithm i of the IR (position 6) or clone (position 11) category takes
  // name i; a name without an algorithm is skipped.
  void overrideIRAlgorithmNames(const QStringList& names);
  void overrideCloneAlgorithmNames(const QStringList& names);

  // A tempo-sync switch set in the editor: the linked parameter takes its
  // synced form (on) or the asset's (off), and the current preset's value
  // of it is set locally.
  void changeSyncModelWithSyncIndex(const std::shared_ptr<ZrAlgorithmModel>& algorithm, int position, bool on);
  // The same, changed by a preset or the device, for the algorithm in slot
  // `slotId` of the current preset; the preset's value is set only
  // `fromDevice`.
  void machineChangeSyncModelWithSyncIndex(int slotId, int position, bool on, bool fromDevice);
  // Every tempo-sync switch of `algorithm` back to the asset's form.
  void resetSyncLinks(const std::shared_ptr<ZrAlgorithmModel>& algorithm);

  // The Import IR dialog's start, one entry per file (slot, path, content,
  // name): the upload begins kStartDelayMs later, as a task of the
  // instance's task manager.
  void MODELMNAGE_StartIrImport(std::vector<int> slotList, QStringList paths, std::vector<std::vector<uint8_t>> bytes,
                                QStringList names);
  // The Import Clone dialog's start, one entry per ".nam" model.
  void MODELMNAGE_StartCLONEImport(std::vector<int> slotList, QStringList paths, QStringList names);

  std::vector<ZrUserIR> userIRList;
  std::vector<ZrUserClone> userCloneList;
  // Whether the lists are what the device holds: only a names answer that
  // reads whole makes them known; a names request makes them unknown until
  // its answer reads whole (the answer may come cut or not at all), and so
  // does a disconnect (the next device may hold other slots). The lists
  // themselves stay as they were read last.
  bool userIRNamesKnown = false;
  bool userCloneNamesKnown = false;
  // A user slot's name; empty for an empty slot and a slot the device has
  // not listed.
  QString userIRName(int slot) const;
  QString userCloneName(int slot) const;
  // A slot the device said is empty: false while the names are unknown, so
  // that an import asks before it overwrites what may be there.
  bool userIRSlotEmpty(int slot) const;
  bool userCloneSlotEmpty(int slot) const;
  zr::Observable<double> irImportProgress{0.0};
  zr::Observable<QString> irImportText;
  zr::Observable<double> cloneImportProgress{0.0};
  zr::Observable<QString> cloneImportText;

 private:
  void overrideNames(int position, const QStringList& names);
  // Switches the parameter linked to the switch at `position`; the linked
  // parameter, or null when there is none.
  std::shared_ptr<ZrKnobModel> switchSyncLink(const ZrAlgorithmModel& algorithm, int position, bool on);
  void bindChangeHandlers(const ZrCategoryList& categories);

  zr::Instance& instance_;
  ZrCategoryList categoryList_;
  QString lastError_ = QStringLiteral("the catalogue has not been read yet");
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
