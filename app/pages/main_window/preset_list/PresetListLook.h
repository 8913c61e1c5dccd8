#pragma once
// Pictures and helpers the librarian's panel and rows share.
//
// Threads: GUI thread only.

#include <QColor>
#include <QPixmap>
#include <QString>

#include <functional>

#include "model/ZrPresetListModel.h"

namespace zr {
class AssetLoader;
class Instance;
}  // namespace zr

class PresetListSourceController;
class ZrModelPresetControl;

// Icon asset names of the preset operations.
inline constexpr const char* kImportIcon = "assets/image/common/dropdown_icon_import.png";
inline constexpr const char* kExportIcon = "assets/image/common/dropdown_icon_export.png";
inline constexpr const char* kRenameIcon = "assets/image/common/dropdown_icon_rename.png";
inline constexpr const char* kCopyIcon = "assets/image/common/dropdown_icon_copy.png";
inline constexpr const char* kPasteIcon = "assets/image/common/dropdown_icon_paste.png";
inline constexpr const char* kDeleteIcon = "assets/image/common/dropdown_icon_delete.png";

// Registers the main window's pictures (the logo, the librarian's icons).
void initMainWindowResources();

// The asset at `side` x `side`, every visible pixel painted `colour`.
QPixmap tintedIcon(const zr::AssetLoader& assets, const QString& name, int side, QColor colour);

// The controller and the data model while a device is there, else null:
// nothing in the main window keeps them past a disconnect.
PresetListSourceController* presetListController(zr::Instance& instance);
ZrModelPresetControl* presetDataModel(zr::Instance& instance);

// Opens the preset rename alert for the preset picked; on OK the name shows
// at once (`onNamed`), then the rename and the style go to that preset,
// wherever it is by then.
void renamePresetAt(zr::Instance& instance, ZrPresetPick preset,
                    std::function<void(const QString& name)> onNamed = {});
