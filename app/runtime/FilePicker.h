#pragma once
// The seam to the platform's file and folder pickers. The program uses
// DialogFilePicker; tests give scripted answers. Pickers never block: the
// answer comes through the callback, on the GUI thread, later.
//
// Threads: GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>

namespace zr {

class FilePicker {
 public:
  struct Request {
    QString title;
    QStringList extensions;  // without dot, e.g. {"bin"}; empty = any file
    bool multiple = false;
  };
  // Chosen paths in the picker's order; empty when the user cancelled.
  using FilesChosen = std::function<void(const QStringList& paths)>;
  // The chosen folder; empty when the user cancelled.
  using FolderChosen = std::function<void(const QString& path)>;

  virtual ~FilePicker() = default;
  virtual void pickFiles(const Request& request, FilesChosen done) = 0;
  virtual void pickFolder(const QString& title, FolderChosen done) = 0;
};

}  // namespace zr
