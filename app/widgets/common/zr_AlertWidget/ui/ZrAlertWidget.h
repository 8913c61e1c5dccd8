#pragma once
// The alert sheets of the toolkit that take a name or show the progress of
// a long job. None of them talks to the device: each hands the user's input
// to the caller's callback, and the caller sends the commands.
//
//  - getProgressAlert: title, message line and a read-only percentage bar
//    following `progress` (0 to 100); neither a tap on the layer nor Escape
//    closes it: its owner removes the returned route.
//  - showPresetSaveWindow: the target slot (0 to 239, shown as preset
//    numbers) and the preset name; Save reports both, as typed; each slot
//    chosen is also reported as it is chosen.
//  - showReNameAlert: a preset's name and style; OK reports both.
//  - getIRReName: a user IR or clone slot's name; OK reports it.
//  - getIrManageView, getCloneManageView: the Import IR and Import Clone
//    flows (files picked, checked and read, one user slot chosen per file,
//    the import task started); see ImportAlertSheet.
//  - getImprtAlert: one preset slot per chosen preset file; Import hands
//    the chosen slots, ascending, to the caller.
// The name sheets close on Cancel, a tap on the layer or Escape, without a
// report; Return and Enter press OK (Save); OK with an empty name shows a
// warning toast and keeps the sheet open. Names take printable ASCII (slot names: the file-name set), at most
// 16 characters (a style 9); a starting text is kept as it is.
//
// Texts handed in are shown as given (callers translate them); the sheets'
// own labels and buttons are translated here.
//
// Threads: GUI thread only (the window's loop).

#include <QString>

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/Future.h"

#include "runtime/Observable.h"

namespace zr {
class Instance;
class Route;
}  // namespace zr

class ZrAlertWidget {
 public:
  ZrAlertWidget() = delete;

  static zr::Route* getProgressAlert(zr::Instance& instance, const QString& title, const QString& message,
                                     zr::Observable<double>& progress);
  // The message line follows `message`.
  static zr::Route* getProgressAlert(zr::Instance& instance, const QString& title, zr::Observable<QString>& message,
                                     zr::Observable<double>& progress);

  static zr::Route* showPresetSaveWindow(zr::Instance& instance, const QString& title, const QString& name,
                                         int index, std::function<void(int slot, const QString& name)> onSave,
                                         std::function<void(int slot)> onSlot = {});

  static zr::Route* showReNameAlert(zr::Instance& instance, const QString& numberLabel, const QString& title,
                                    const QString& name, const QString& style,
                                    std::function<void(const QString& name, const QString& style)> onOk);

  static zr::Route* getIRReName(zr::Instance& instance, const QString& nameLabel, const QString& title,
                                const QString& name, const QString& numberLabel, const QString& number,
                                std::function<void(const QString& name)> onOk);

  // Complete when the alert is shown or the flow ended early; `index`, when
  // given, is the slot ticked at first.
  static zr::Future<zr::Done> getIrManageView(zr::Instance& instance, std::optional<int> index = std::nullopt);
  static zr::Future<zr::Done> getCloneManageView(zr::Instance& instance, std::optional<int> index = std::nullopt);

  // The Import Preset location chooser for `paths` (n files), the rows in
  // `preselected` ticked; Import with n rows ticked hands them, ascending,
  // to `onImport` and leaves the sheet open.
  static zr::Route* getImprtAlert(zr::Instance& instance, const std::vector<int>& preselected,
                                  const QStringList& paths, std::function<void(const std::vector<int>& chosen)> onImport);
};
