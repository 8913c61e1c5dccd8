#pragma once
// The Import Preset location chooser: one row per preset of the list, the
// rows ticked that receive a file, as many as files were chosen. Import
// hands the ticked indexes, ascending, to the caller and leaves the sheet
// open (the caller's import closes it); Cancel, the close button and a tap
// on the layer close it. Parts carry object names ("title", "header",
// "row<i>", "allSelect", "cancel", "import", "close") for tests.
//
// Threads: GUI thread only.

#include <functional>
#include <vector>

#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

class List_checkBox;
class QAbstractButton;

class ImportPresetSheet final : public AlertSheet {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 44;

  // `rows`: the text of each preset row; `preselected`: indexes ticked at
  // the start; `fileCount`: n.
  ImportPresetSheet(zr::Instance& instance, std::vector<QString> rows, const std::vector<int>& preselected,
                    int fileCount, std::function<void(std::vector<int>)> onImport);

  int count() const { return count_; }
  std::vector<int> getSelectLocation() const;
  void setAllSelect(bool all);
  // What a click on row `i` asks for.
  void tick(int i, bool selected);

 private:
  void refresh();

  std::vector<bool> selectStates_;
  std::vector<List_checkBox*> rows_;
  List_checkBox* allBox_ = nullptr;
  QLabel* header_ = nullptr;
  QAbstractButton* import_ = nullptr;
  bool allSelect_ = false;
  int count_ = 0;
  int fileCount_ = 0;
};
