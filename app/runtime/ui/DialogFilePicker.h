#pragma once
// The program's file picker: a window-modal file dialog over the given
// window, opened without a nested event loop; the answer arrives through the
// callback when the user closes it.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include "runtime/FilePicker.h"

namespace zr {

class DialogFilePicker final : public FilePicker {
 public:
  // Platform dialogs when `nativeDialogs`, Qt's own otherwise (tests).
  explicit DialogFilePicker(QWidget* window, bool nativeDialogs = true);

  void pickFiles(const Request& request, FilesChosen done) override;
  void pickFolder(const QString& title, FolderChosen done) override;

 private:
  QPointer<QWidget> window_;
  bool nativeDialogs_;
};

}  // namespace zr
