#pragma once
// The sheets ZrAlertWidget shows (see there). Their parts carry object
// names ("title", "message", "bar", "slot", "name", "style", "save", "ok",
// "cancel") for tests and the gallery.
//
// Threads: GUI thread only.

#include <QString>

#include <functional>
#include <vector>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "widgets/common/input/TextInputRule.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

class EQSliderWidget;
class ZrTextField;
class QLabel;
class QVBoxLayout;

// What a name field holds: a preset, user IR or clone name, a preset style.
inline constexpr int kNameLength = 16;
inline constexpr int kStyleLength = 9;

class ProgressSheet final : public AlertSheet {
  Q_OBJECT

 public:
  // `message` null: the fixed text `fixedMessage`.
  ProgressSheet(zr::Instance& instance, const QString& title, const QString& fixedMessage,
                zr::Observable<QString>* message, zr::Observable<double>& progress);

  EQSliderWidget& bar() const { return *bar_; }

 private:
  EQSliderWidget* bar_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

class PresetSaveSheet final : public AlertSheet {
  Q_OBJECT

 public:
  static constexpr int kSlotCount = 240;

  // `onSlot` hears each slot the user chooses, as it is chosen.
  PresetSaveSheet(zr::Instance& instance, const QString& title, const QString& name, int index,
                  std::function<void(int, const QString&)> onSave, std::function<void(int)> onSlot = {});

 private:
  int slot_;
  QString name_;
};

// The two rename sheets: OK with an empty name warns and stays open. Each
// row's label has its row's width while every label's text fits its own;
// when a translation is longer, the labels stand in one column as wide as
// the widest text and a little room (none narrower than its row's width),
// and the sheet widens to hold the column beside its fields.
class RenameSheet : public AlertSheet {
  Q_OBJECT

 public:
  // A row's label: its text, written in the sheet's label style, and the
  // width its row gives it.
  struct RowLabel {
    QString text;
    int width;
  };

 protected:
  RenameSheet(zr::Instance& instance, const ZrTextStyle& labelStyle, const std::vector<RowLabel>& rows);
  // The label of row `row` (counted from 0) in its width or the column's.
  QLabel* rowLabel(std::size_t row);
  // The text of the hint and of the refusal: "Max. 16characters".
  QString lengthHint() const;
  // OK: refused (the toast) when the name is empty, else `accept` runs and
  // the sheet closes.
  void confirm(const QString& name, const std::function<void()>& accept);
  ZrTextField* field(const QString& name, const QString& text, QRgb colour, TextInputRule rule);

 private:
  RenameSheet(zr::Instance& instance, const ZrTextStyle& labelStyle, const std::vector<RowLabel>& rows, int column);

  ZrTextStyle labelStyle_;
  std::vector<RowLabel> rows_;
  // 0 while the rows' own widths hold their labels.
  int column_;
};

class PresetRenameSheet final : public RenameSheet {
  Q_OBJECT

 public:
  PresetRenameSheet(zr::Instance& instance, const QString& numberLabel, const QString& title, const QString& name,
                    const QString& style, std::function<void(const QString&, const QString&)> onOk);
};

class IrRenameSheet final : public RenameSheet {
  Q_OBJECT

 public:
  IrRenameSheet(zr::Instance& instance, const QString& nameLabel, const QString& title, const QString& name,
                const QString& numberLabel, const QString& number, std::function<void(const QString&)> onOk);
};
