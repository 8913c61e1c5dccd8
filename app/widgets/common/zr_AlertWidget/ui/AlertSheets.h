#pragma once
// The sheets ZrAlertWidget shows (see there). Their parts carry object
// names ("title", "message", "bar", "slot", "name", "style", "save", "ok",
// "cancel") for tests and the gallery.
//
// Threads: GUI thread only.

#include <functional>
#include <vector>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "widgets/common/input/TextInputRule.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

class EQSliderWidget;
class ZrTextField;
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

  PresetSaveSheet(zr::Instance& instance, const QString& title, const QString& name, int index,
                  std::function<void(int, const QString&)> onSave);

 private:
  int slot_;
  QString name_;
};

// The two rename sheets: OK with an empty name warns and stays open.
class RenameSheet : public AlertSheet {
  Q_OBJECT

 protected:
  explicit RenameSheet(zr::Instance& instance);
  // The text of the hint and of the refusal: "Max. 16characters".
  QString lengthHint() const;
  // OK: refused (the toast) when the name is empty, else `accept` runs and
  // the sheet closes.
  void confirm(const QString& name, const std::function<void()>& accept);
  ZrTextField* field(const QString& name, const QString& text, QRgb colour, TextInputRule rule);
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
