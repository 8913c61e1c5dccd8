#pragma once
// Installs the window's dialogs behind zr::DialogSeam, the seam through
// which code below the widgets (the data model, the preset batch engine)
// opens and closes them: the spinner, the busy cover, the warning toast and
// the two-button question over DialogHelper::showWarningDialog. Each dialog
// closes by its own route; a question closed by neither button (its close
// button, the back key) is answered "Cancel" on a later turn.
//
// Threads: GUI thread of the instance only.

namespace zr {

class Instance;

void installDialogSeam(Instance& instance);

}  // namespace zr
