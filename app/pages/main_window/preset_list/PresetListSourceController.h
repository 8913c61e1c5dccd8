#pragma once
// The controller behind the preset librarian: the rows (the data model's own
// preset list), the search text, the style filter, manage mode and the
// selected preset, i.e. the one the device is asked to play. It derives the
// filtered rows, maps positions between filtered rows and the full list, and
// is the one place where a change of the selected preset becomes the
// device's preset switch, behind the unsaved-changes prompt. It scrolls the
// list so that the selected row stays in view.
//
// Rows are told apart by their `number`, never by their text. A list
// position is an index into the full list (the preset's slot on the
// device); a filtered position an index into filteredItems().
//
// One per main window, registered with the page controllers when a device
// starts connecting and removed (onClose) when it has gone; it holds no
// widget and reaches the data model through the instance each time, so it
// never keeps a model that a disconnect dropped.
//
// Threads: GUI thread of the owning instance only.

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ZrPresetListModel.h"
#include "runtime/Animation.h"
#include "runtime/ListenerList.h"
#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
class Route;
}  // namespace zr

class PresetListScroll;
class ZrModelPresetControl;

class PresetListSourceController {
 public:
  static constexpr int kRowHeight = 34;
  static constexpr qint64 kScrollMs = 500;
  static constexpr qint64 kSaveThenSwitchMs = 500;
  static constexpr const char* kAllStyles = "All";

  explicit PresetListSourceController(zr::Instance& instance);
  ~PresetListSourceController();
  PresetListSourceController(const PresetListSourceController&) = delete;
  PresetListSourceController& operator=(const PresetListSourceController&) = delete;

  // The registry's close hook: the prompt this controller opened closes,
  // its timers and scroll stop, and the scroll view is let go.
  void onClose();

  zr::Observable<QString> searchText{QString()};
  // The data model's preset list itself (null before the panel set it):
  // refilled in place by the device, so a refill is refresh(), not set().
  zr::Observable<std::vector<ZrPresetListModel>*> listModels{nullptr};
  zr::Observable<int> selectedIndex{0};
  zr::Observable<QString> styleFilter{QString::fromLatin1(kAllStyles)};
  zr::Observable<bool> manageMode{false};
  // Whether the next change of selectedIndex goes to the device.
  bool updateDeviceOnSelect = true;

  // The list view that scrolls (null: none attached).
  void attachScroll(PresetListScroll* scroll);
  PresetListScroll* scrollController() const { return scroll_; }

  // ---- rows -------------------------------------------------------------------------
  std::vector<ZrPresetListModel> filteredItems() const;
  // -1 when nothing shows, or the row is gone.
  int getListModelsIndexForFilteredItems(int filteredPosition) const;
  // getListModelsIndexForFilteredItems of every filtered position, in one
  // pass over the list (what a rebuild of the rows needs).
  std::vector<int> listModelsIndexesOfFilteredItems() const;
  // -1 when nothing shows, or the row is filtered out.
  int getFilteredItemsForListModelsIndex(int listPosition) const;
  // The list position one filtered row down or up from the selection,
  // wrapping at the ends; -1 when nothing shows.
  int getDownOruPfilteredItemIndex(bool down) const;

  // The preset the window marks as current (its working copy is the one a
  // save question keeps); number -1 without one.
  ZrPresetPick shownCurrent() const;

  // The rows an alert that chooses presets shows: count and names.
  int rowCount() const;
  QString rowName(int listPosition) const;

  // ---- selection --------------------------------------------------------------------
  // With updateDevice and a modified current preset: the prompt, and the
  // selection waits for its answer. Otherwise the selection changes now.
  // Without updateDevice the selection only follows the device (its preset
  // data, a move): the current preset keeps the edited flag the device
  // reported for it.
  void updateSelectedIndex(int index, bool updateDevice = true);
  // One filtered row down or up without telling the device; false (and
  // nothing changes) when nothing shows.
  bool updateSelectedIndexWithBool(bool down);
  // Selects `index` without telling the device: its caller sends the
  // switch. Unlike a step, a selection that changes nothing leaves the next
  // change to go to the device.
  void selectWithoutSwitch(int index);
  // `leaves`: the device's working copy whose edits the user chose to
  // leave (ZrModelPresetControl::switchTo).
  void updateDeviceCurretIndex(int index, std::optional<std::uint64_t> leaves = std::nullopt);
  void changePresetAlert(int index);
  // The prompt on show, or null.
  zr::Route* promptRoute() const;
  // From the prompt's opening until the switch it asked for is sent or
  // given up: the data model's current index may name the clicked preset
  // while the device still plays the selected one.
  bool switchPending() const;
  // Runs when the user closed the prompt with its close button (neither
  // Cancel nor Continue): the panel gives its pending switch up.
  void setOnPromptClosed(std::function<void()> onClosed) { onPromptClosed_ = std::move(onClosed); }
  // Runs when a switch asked for was given up by the list's gate (the list
  // could not be read again, or the user closed the question a waiting
  // switch asked): the selection is back on the device's preset.
  void setOnSwitchGivenUp(std::function<void()> onGivenUp) { onSwitchGivenUp_ = std::move(onGivenUp); }

  // Brings filtered row `filteredPosition` into view as the last whole row
  // (animated, clamped to the list's range); nothing when it shows already.
  void updateScrollOffset(PresetListScroll* scroll, int filteredPosition);
  // Where updateScrollOffset would go, or -1 when it would not move.
  static double scrollTarget(double offset, double viewport, double maxOffset, int filteredPosition);

  // Tells the listeners to rebuild (the panel's list).
  void refresh();
  [[nodiscard]] zr::Subscription onRefresh(std::function<void()> listener);

 private:
  ZrModelPresetControl* dataModel() const;
  const std::vector<ZrPresetListModel>& rows() const;
  // The shown rows as list positions, in list order.
  std::vector<int> filteredPositions() const;
  void onSelectedIndexChanged(int value);
  void switchGivenUp();

  zr::Instance& instance_;
  // What the data model calls back later holds a weak copy.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  PresetListScroll* scroll_ = nullptr;
  // Set while the selection follows the device rather than leaving a preset.
  bool followingDevice_ = false;
  // While the prompt's Cancel selects: the working copy it lets go.
  std::optional<std::uint64_t> leaving_;
  zr::Subscription selectedWatch_;
  zr::ListenerList<std::function<void()>> refreshListeners_;
  zr::Timer switchAfterSave_;
  QPointer<zr::Route> prompt_;
  zr::Timer promptCloseCheck_;
  std::function<void()> onPromptClosed_;
  std::function<void()> onSwitchGivenUp_;
  std::unique_ptr<zr::Animation> scrollAnimation_;
  zr::Subscription scrollFrames_;
  double scrollFrom_ = 0;
  double scrollTo_ = 0;
};
