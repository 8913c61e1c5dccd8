#pragma once
// Installs the import tasks' dialogs (ImportDialogs) in a window's instance:
// routes of its navigator by id, DialogHelper's warning and the success
// toast.
//
// Threads: GUI thread only.

namespace zr {
class Instance;

void installImportDialogs(Instance& instance);

}  // namespace zr
