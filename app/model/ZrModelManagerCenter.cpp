/*
 * Holds one instance's effect catalogue: categories of algorithms, each algorithm with its knob
 * models. The constructor posts a task that reads the catalogue asset and parses it. A successful
 * parse binds every knob's change handler, replaces the list, clears lastError_ and fires
 * ZrloadJsonFinishEvent; a failed parse keeps the old list and records the error. Lookups by
 * category index, fxid, parameter ID or position give nullptr or -1 when nothing matches. Sync
 * links rewrite a linked knob's range and display key when a switch turns on and restore its orig*
 * values when it turns off. User IR and clone names are read from the lists held here.
 */
#include "model/ZrModelManagerCenter.h"

#include <QDebug>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/Task/CLONE_ImportTask.h"
#include "common/Task/IR_ImportTask.h"
#include "model/AlgDataAsset.h"
#include "model/ZrCatalogueParser.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

QString withoutBlanks(QString text) { return text.remove(u' '); }

template <class Slot>
QString slotName(const std::vector<Slot>& list, int slot) {
  // An out-of-range slot gives an empty name, which the userXSlotEmpty checks below count as an
  // empty slot.
  return slot >= 0 && slot < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(slot)].name : QString();
}

}  // namespace

ZrModelManagerCenter& ZrModelManagerCenter::of(zr::Instance& instance) {
  return instance.singletons().get<ZrModelManagerCenter>();
}

ZrModelManagerCenter::ZrModelManagerCenter(zr::Instance& instance) : instance_(instance) {
  // The first load runs whether or not anyone waits for it.
  static_cast<void>(onInit());
}

zr::Future<zr::Done> ZrModelManagerCenter::onInit() {
  zr::Promise<zr::Done> promise(QStringLiteral("The effect catalogue"));
  zr::Future<zr::Done> future = promise.future();
  // The task runs later on the task queue; if this center is destroyed first, alive_ dies with it
  // and the task returns without touching this.
  std::weak_ptr<bool> alive = alive_;
  // The promise is captured by copy, and mutable so that complete and fail can be called on that
  // copy.
  instance_.tasks().post([this, alive, promise]() mutable {
    if (alive.expired()) return;
    const zr::AssetLoader::Result asset = zr::readAlgDataAsset(instance_.assets());
    if (!asset.ok()) {
      // A failed asset read also sets lastError_, so isCatalogueReady reports false.
      lastError_ = asset.error;
      qCWarning(zrLog).noquote() << lastError_;
      promise.fail(zr::FutureError::Cause::failed, lastError_);
      return;
    }
    if (loadFromText(asset.data)) {
      promise.complete(zr::Done{});
    } else {
      promise.fail(zr::FutureError::Cause::failed, lastError_);
    }
  });
  return future;
}

bool ZrModelManagerCenter::loadFromText(QByteArrayView jsonText) {
  // Nothing held here changes until the parse has succeeded.
  ZrCatalogueParser::Result parsed = ZrCatalogueParser::parse(jsonText);
  if (!parsed.ok()) {
    lastError_ = parsed.error;
    qCWarning(zrLog).noquote() << QStringLiteral("The effect catalogue was not read, the old one is kept:")
                               << lastError_;
    return false;
  }
  // Handlers are bound before the swap, so the knobs are ready by the time listeners of the event
  // read the new list.
  bindChangeHandlers(parsed.categories);
  categoryList_ = std::move(parsed.categories);
  lastError_.clear();
  instance_.eventBus().fire(ZrloadJsonFinishEvent());
  return true;
}

bool ZrModelManagerCenter::isCatalogueReady() const {
  // Ready needs both no recorded error and a category for every index from 0 to kModuleCount - 1;
  // a parsed catalogue that lacks an index is not ready.
  if (!lastError_.isEmpty()) return false;
  for (int index = 0; index < kModuleCount; ++index) {
    if (!categoryWithIndex(index)) return false;
  }
  return true;
}

void ZrModelManagerCenter::bindChangeHandlers(const ZrCategoryList& categories) {
  zr::Instance& instance = instance_;
  for (const auto& category : categories) {
    for (const auto& algorithm : *category->algList) {
      // The handler holds the algorithm weakly because the knob lives in that algorithm's own
      // knobList; a shared capture would make them keep each other alive.
      const std::weak_ptr<ZrAlgorithmModel> weakAlgorithm = algorithm;
      for (const auto& knob : algorithm->knobList) {
        // The position is taken once, at binding time, and is sent as the knob's position, not its
        // ID.
        const int position = knob->knobIndex;
        knob->onChanged = [&instance, weakAlgorithm, position](ZrKnobValue value) {
          ZrModelPresetControl& control = instance.singletons().get<ZrModelPresetControl>();
          // A bool comes from a switch: it is sent as 1.0 or 0.0, and then the switch's sync link
          // is updated for the same position.
          if (const bool* on = std::get_if<bool>(&value)) {
            qInfo() << "knobValue:" << *on;
            control.algKnobChangeValue(position, *on ? 1.0 : 0.0);
            if (const auto algorithm = weakAlgorithm.lock()) {
              instance.singletons().get<ZrModelManagerCenter>().changeSyncModelWithSyncIndex(algorithm, position, *on);
            }
            return;
          }
          qInfo() << "knobValue:" << std::get<double>(value);
          control.algKnobChangeValue(position, std::get<double>(value));
        };
      }
    }
  }
}

// Matches on the category's index field, not on its place in the list.
std::shared_ptr<ZrModuleCategory> ZrModelManagerCenter::categoryWithIndex(int categoryIndex) const {
  const auto it = std::find_if(categoryList_.begin(), categoryList_.end(),
                               [categoryIndex](const auto& category) { return category->index == categoryIndex; });
  return it != categoryList_.end() ? *it : nullptr;
}

std::shared_ptr<ZrAlgorithmModel> ZrModelManagerCenter::getAlgorithm(int categoryIndex, int fxid) const {
  const auto category = categoryWithIndex(categoryIndex);
  if (!category) return nullptr;
  const ZrAlgorithmList& algorithms = *category->algList;
  const auto it = std::find_if(algorithms.begin(), algorithms.end(),
                               [fxid](const auto& algorithm) { return algorithm->fxid == fxid; });
  return it != algorithms.end() ? *it : nullptr;
}

std::shared_ptr<ZrAlgorithmModel> ZrModelManagerCenter::getAlgorithmWithIndex(int categoryIndex) const {
  const auto category = categoryWithIndex(categoryIndex);
  // Gives the first algorithm of the category, or nullptr when the category is missing or has no
  // algorithms.
  if (!category || category->algList->empty()) return nullptr;
  return category->algList->front();
}

std::shared_ptr<ZrModuleCategory> ZrModelManagerCenter::getCategortWithModel(
    const std::shared_ptr<ZrAlgorithmModel>& algorithm) const {
  for (const auto& category : categoryList_) {
    const ZrAlgorithmList& algorithms = *category->algList;
    // std::find compares shared_ptr identity, so only the very same model object matches.
    if (std::find(algorithms.begin(), algorithms.end(), algorithm) != algorithms.end()) return category;
  }
  return nullptr;
}

int ZrModelManagerCenter::getCatagoryIdWithName(const QString& name) const {
  // Blanks are removed only from the name asked for, so "Ab Cd" finds a category stored as "AbCd",
  // but not one stored with a blank.
  const QString wanted = withoutBlanks(name);
  for (const auto& category : categoryList_) {
    if (category->name == wanted) return category->index;
  }
  return -1;
}

QStringList ZrModelManagerCenter::getAllClassifyName(int categoryIndex) const {
  // "All" always comes first; types then follow in first-seen order, without duplicates, and empty
  // types are skipped.
  QStringList names{QStringLiteral("All")};
  if (const auto category = categoryWithIndex(categoryIndex)) {
    for (const auto& algorithm : *category->algList) {
      if (!algorithm->type.isEmpty() && !names.contains(algorithm->type)) names << algorithm->type;
    }
  }
  return names;
}

std::shared_ptr<ZrAlgorithmList> ZrModelManagerCenter::getModels(int categoryIndex, const QString& classify) const {
  const auto category = categoryWithIndex(categoryIndex);
  if (!category) return std::make_shared<ZrAlgorithmList>();
  // The IR category is matched by name and always yields the user IR list, whatever classify is.
  if (category->name == QStringLiteral("IR")) {
    auto list = std::make_shared<ZrAlgorithmList>();
    AddUserIRList(*list);
    return list;
  }
  // "All" hands back the category's own shared list, not a copy; every other classify gets a new
  // filtered list.
  if (classify == QStringLiteral("All")) return category->algList;
  auto list = std::make_shared<ZrAlgorithmList>();
  std::copy_if(category->algList->begin(), category->algList->end(), std::back_inserter(*list),
               [&classify](const auto& algorithm) { return algorithm->type == classify; });
  return list;
}

ZrAlgorithmList& ZrModelManagerCenter::AddUserIRList(ZrAlgorithmList& list) const {
  const auto category = categoryWithIndex(kUserIRCategory);
  // Pairs user IR entry i with the user-IR category's algorithm i and stops at the shorter of the
  // two. A name longer than kUserIRNameMax becomes "ERROR", and the name is written into the
  // shared algorithm model itself.
  for (std::size_t i = 0; i < userIRList.size(); ++i) {
    if (!category || i >= category->algList->size()) break;
    const auto& algorithm = (*category->algList)[i];
    const QString& name = userIRList[i].name;
    algorithm->name = name.size() > kUserIRNameMax ? QStringLiteral("ERROR") : name;
    list.push_back(algorithm);
  }
  return list;
}

int ZrModelManagerCenter::getAlgrListIndex(int categoryIndex, int fxid, const std::optional<QString>& classify) const {
  if (!categoryWithIndex(categoryIndex)) return -1;
  // The index is within the filtered (or IR) list, so it depends on classify: an algorithm third
  // under "All" may be first under its type.
  const auto list = getModels(categoryIndex, classify.value_or(QStringLiteral("All")));
  const auto it = std::find_if(list->begin(), list->end(), [fxid](const auto& algorithm) { return algorithm->fxid == fxid; });
  return it != list->end() ? static_cast<int>(it - list->begin()) : -1;
}

// Returns the knob's position in knobList, not its ID.
int ZrModelManagerCenter::getKnobIndex(int categoryIndex, int fxid, int parameterId) const {
  const auto algorithm = getAlgorithm(categoryIndex, fxid);
  if (!algorithm) return -1;
  const auto& knobs = algorithm->knobList;
  const auto it = std::find_if(knobs.begin(), knobs.end(), [parameterId](const auto& knob) { return knob->ID == parameterId; });
  return it != knobs.end() ? static_cast<int>(it - knobs.begin()) : -1;
}

std::shared_ptr<ZrKnobModel> ZrModelManagerCenter::getKnobWithIndex(int categoryIndex, int fxid, int position) const {
  const auto algorithm = getAlgorithm(categoryIndex, fxid);
  if (!algorithm || position < 0 || position >= static_cast<int>(algorithm->knobList.size())) return nullptr;
  return algorithm->knobList[static_cast<std::size_t>(position)];
}

void ZrModelManagerCenter::overrideNames(int position, const QStringList& names) {
  // position picks an entry by its place in categoryList_, not by category index. Only as many
  // algorithms as there are names are renamed, and the rest keep their names.
  if (position >= static_cast<int>(categoryList_.size())) return;
  ZrAlgorithmList& algorithms = *categoryList_[static_cast<std::size_t>(position)]->algList;
  const std::size_t count = std::min(algorithms.size(), static_cast<std::size_t>(names.size()));
  for (std::size_t i = 0; i < count; ++i) algorithms[i]->name = names[static_cast<qsizetype>(i)];
}

void ZrModelManagerCenter::overrideIRAlgorithmNames(const QStringList& names) { overrideNames(kUserIRCategory, names); }

void ZrModelManagerCenter::overrideCloneAlgorithmNames(const QStringList& names) {
  overrideNames(kUserCloneCategory, names);
}

std::shared_ptr<ZrKnobModel> ZrModelManagerCenter::switchSyncLink(const ZrAlgorithmModel& algorithm, int position,
                                                                   bool on) {
  const auto& knobs = algorithm.knobList;
  if (position < 0 || position >= static_cast<int>(knobs.size())) return nullptr;
  // A switch's Sync value is the position of its linked knob in the same list; if either position
  // is out of range, nothing changes and nullptr is returned.
  const int linked = knobs[static_cast<std::size_t>(position)]->Sync;
  if (linked < 0 || linked >= static_cast<int>(knobs.size())) return nullptr;
  ZrKnobModel& target = *knobs[static_cast<std::size_t>(linked)];
  // On gives the fixed synced key, range, default and step; off restores the values saved in the
  // orig* fields.
  if (on) {
    target.codeing = QString::fromLatin1(kSyncedCodeing);
    target.min = kSyncedMin;
    target.max = kSyncedMax;
    target.defaultValue = kSyncedDefault;
    target.step = kSyncedStep;
  } else {
    target.step = target.origStep;
    target.defaultValue = target.origDefaultValue;
    target.codeing = target.origCodeing;
    target.min = target.origMin;
    target.max = target.origMax;
  }
  return knobs[static_cast<std::size_t>(linked)];
}

void ZrModelManagerCenter::changeSyncModelWithSyncIndex(const std::shared_ptr<ZrAlgorithmModel>& algorithm,
                                                        int position, bool on) {
  if (!algorithm) return;
  const auto target = switchSyncLink(*algorithm, position, on);
  // The linked knob's new default is sent as its value, and only when the algorithm is found by
  // identity in some category.
  if (!target || !getCategortWithModel(algorithm)) return;
  instance_.singletons().get<ZrModelPresetControl>().algKnobChangeSyncValue(target->ID, target->defaultValue);
}

void ZrModelManagerCenter::machineChangeSyncModelWithSyncIndex(int slotId, int position, bool on, bool fromDevice) {
  ZrModelPresetControl& control = instance_.singletons().get<ZrModelPresetControl>();
  // The algorithm is looked up from the slot's module and fxid as the preset controller reports
  // them.
  const ZrModelPresetControl::SlotAlgorithm slot = control.slotAlgorithm(slotId);
  const auto algorithm = getAlgorithm(slot.module, slot.fxid);
  if (!algorithm) return;
  const auto target = switchSyncLink(*algorithm, position, on);
  // The linked knob's range changes either way; the value is sent only when fromDevice is true.
  if (target && fromDevice) control.algKnobChangeSyncValueWithSlotID(slotId, target->ID, target->defaultValue);
}

void ZrModelManagerCenter::resetSyncLinks(const std::shared_ptr<ZrAlgorithmModel>& algorithm) {
  if (!algorithm) return;
  for (const auto& knob : algorithm->knobList) {
    // Every switch that has a link is turned off, so all of its linked knobs get their orig*
    // values back.
    if (knob->isSwitch() && knob->Sync >= 0) switchSyncLink(*algorithm, knob->knobIndex, false);
  }
}

void ZrModelManagerCenter::MODELMNAGE_StartIrImport(std::vector<int> slotList, QStringList paths,
                                                    std::vector<std::vector<uint8_t>> bytes, QStringList names) {
  IR_ImportTask::create(instance_, std::move(slotList), std::move(paths), std::move(bytes), std::move(names))->startLater();
}

void ZrModelManagerCenter::MODELMNAGE_StartCLONEImport(std::vector<int> slotList, QStringList paths,
                                                       QStringList names) {
  CLONE_ImportTask::create(instance_, std::move(slotList), std::move(paths), std::move(names))->startLater();
}

QString ZrModelManagerCenter::userIRName(int slot) const { return slotName(userIRList, slot); }

QString ZrModelManagerCenter::userCloneName(int slot) const { return slotName(userCloneList, slot); }

// A slot counts as empty only once the names are known; before that, every slot reads as not
// empty.
bool ZrModelManagerCenter::userIRSlotEmpty(int slot) const { return userIRNamesKnown && userIRName(slot).isEmpty(); }

bool ZrModelManagerCenter::userCloneSlotEmpty(int slot) const {
  return userCloneNamesKnown && userCloneName(slot).isEmpty();
}
