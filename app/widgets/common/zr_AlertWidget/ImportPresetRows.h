#pragma once
// Where the Import Preset alert reads its rows: the preset names of the
// window's preset list, in slot order. The main window's preset list puts an
// implementation into the window's controller registry; without one the
// alert lists no rows.
//
// Threads: GUI thread of the owning instance only.

#include <QStringList>

class ImportPresetRows {
 public:
  virtual ~ImportPresetRows() = default;
  virtual QStringList presetNames() const = 0;
};
