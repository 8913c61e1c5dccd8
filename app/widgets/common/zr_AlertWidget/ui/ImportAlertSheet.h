#pragma once
// The import alerts: one target slot per chosen file, picked from a list of
// check-box rows under the count "(ticked / files)", with "All Select",
// Cancel and Import (see ImportSelection for the rules). Ticking more slots
// than there are files is refused with a warning toast; Import does
// something only while every file has a slot.
//
// openSlotImport is the Import IR and Import Clone flow: it picks the files
// (under a loading dialog that closes on every path), refuses a wrong type,
// too many files, a name with characters the device cannot show and a file
// that cannot be read, each with its warning, and then opens the alert over
// the user slots. Import there sets the import's progress to "0/n", opens
// the progress sheet and starts the import task, which closes both sheets
// when it succeeds. The preset alert lists the rows ImportPresetRows gives
// and hands the chosen slots to its caller.
//
// Parts carry object names for tests and the gallery ("title", "header",
// "list", "allSelect", "cancel", "import", "close").
//
// Threads: GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/Future.h"
#include "widgets/common/zr_AlertWidget/ImportSelection.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

class ImageButton;
class List_checkBox;
class QLabel;
class QScrollArea;
class ZrModelManagerCenter;

class ImportAlertSheet final : public AlertSheet {
  Q_OBJECT

 public:
  enum class Kind { ir, clone, preset };

  // What each kind reads and shows.
  struct KindTexts {
    const char16_t* title;
    const char16_t* header;
    // The refusal of a further tick.
    const char16_t* tooManySlots;
  };
  static KindTexts textsOf(Kind kind);
  // The rows of the IR (`clone` false) or clone alert: each user slot by its
  // name, an empty one by its number.
  static QStringList userSlotLabels(const ZrModelManagerCenter& catalogue, bool clone);

  ImportAlertSheet(zr::Instance& instance, Kind kind, QStringList slotLabels, int fileCount,
                   const std::vector<int>& preselected, std::function<void(const std::vector<int>& chosen)> onImport);

  const ImportSelection& selection() const { return selection_; }
  List_checkBox& slotRow(int slot) const { return *rows_.at(static_cast<std::size_t>(slot)); }
  List_checkBox& allSelectBox() const { return *allSelect_; }
  ImageButton& importButton() const { return *import_; }
  QScrollArea& list() const { return *list_; }
  // What a click on the row of `slot` asks for (also "All Select"'s single steps).
  void tick(int slot, bool selected);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void importPressed();
  void showSelection();

  Kind kind_;
  ImportSelection selection_;
  std::function<void(const std::vector<int>&)> onImport_;
  QLabel* header_ = nullptr;
  QScrollArea* list_ = nullptr;
  std::vector<List_checkBox*> rows_;
  List_checkBox* allSelect_ = nullptr;
  ImageButton* import_ = nullptr;
  bool scrolledToChoice_ = false;
};

// The Import IR (`clone` false) or Import Clone flow; completes when the
// alert is shown or the flow ended early.
zr::Future<zr::Done> openSlotImport(zr::Instance& instance, bool clone, std::optional<int> index);
