#pragma once
// A file picker for tests: answers each pick at once with the paths set in
// `answer` and keeps what it was asked.

#include <QStringList>

#include <vector>

#include "runtime/FilePicker.h"

namespace zr::test {

struct ScriptedPicker : zr::FilePicker {
  QStringList answer;
  std::vector<Request> asked;
  void pickFiles(const Request& request, FilesChosen done) override {
    asked.push_back(request);
    done(answer);
  }
  void pickFolder(const QString&, FolderChosen done) override { done({}); }
};

}  // namespace zr::test
