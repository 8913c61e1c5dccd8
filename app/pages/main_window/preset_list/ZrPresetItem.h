#pragma once
// One preset of the librarian's list: its number, its name (with " *" when
// it is the selected preset and the device reports unsaved edits), its
// style as a dropdown, and in manage mode a check box. Outside manage mode
// a right click opens the row's menu (Import, Export, Rename, Copy, Paste,
// Delete).
//
// The row owns no data: the panel builds it with everything it shows and
// hears clicks and menu operations through two callbacks. Only the style
// dropdown and the menu's Rename send commands themselves.
//
// Threads: GUI thread only.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "model/ZrPresetListModel.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

template <class T>
class DropdownSearch;

// What a row asks the panel for, in this order.
enum class PsOperate { ImportPreset, ExportPreset, DeletePreset, copyPreset, pastePreset };
QString psOperateText(PsOperate operation);

class ZrPresetItem final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  static constexpr int kNumberWidth = 40;
  static constexpr int kStyleWidth = 80;
  static constexpr int kMenuWidth = 140;
  static constexpr int kCheckBoxSide = 16;
  static constexpr QRgb kCheckedFill = 0xFF2B2C2E;
  static constexpr QRgb kRowFill = 0xFF171717;
  static constexpr QRgb kAccent = 0xFFF4B755;
  static constexpr QRgb kTextColour = 0xFFCCCCCC;
  static constexpr QRgb kGreyed = 0xFF666666;
  static constexpr QRgb kDeleteColour = 0xFFF44336;
  static constexpr QRgb kMenuEntryFill = 0xFF333333;
  static constexpr QRgb kStyleText = 0xFFCECECE;

  struct Props {
    int index = 0;
    // The preset drawn: what a click, the menu or the style names, wherever
    // the preset is by the time the user chooses.
    ZrPresetPick pick;
    QString number;
    QString name;
    QString style;
    bool selected = false;  // accent text
    bool checked = false;
    bool manageMode = false;
    // The click's modifiers: Control and Shift decide what it does.
    std::function<void(Qt::KeyboardModifiers modifiers)> onTap;
    // The presets a menu opened on this row acts on, asked as it opens
    // (null: the row's preset alone).
    std::function<std::vector<ZrPresetPick>()> menuPresets;
    // A menu entry chosen, with the presets its menu acts on.
    std::function<void(PsOperate operation, const std::vector<ZrPresetPick>& presets)> onOperate;
  };

  ZrPresetItem(zr::Instance& instance, Props props, QWidget* parent = nullptr);
  ~ZrPresetItem() override;

  const Props& props() const { return props_; }
  // The name as drawn: with " *" when the marker applies.
  QString shownName() const;
  // The shown name as it fits its room: cut at the character that no longer
  // fits, with an ellipsis, so a cut name reads as cut.
  QString drawnName() const;
  QRect nameRect() const;
  QRect checkBoxRect() const;
  QWidget* styleBox() const { return styleBox_; }

  // The menu's entries as built now: text and whether greyed. Rename, Copy
  // and Paste are greyed when the menu acts on several presets (opened on
  // one of several ticked rows); on a row that is not ticked they act on it.
  struct MenuEntry {
    QString key;
    QString icon;
    bool greyed = false;
    bool destructive = false;
  };
  std::vector<MenuEntry> menuEntries() const;
  // The presets a menu opened now acts on.
  std::vector<ZrPresetPick> menuPresets() const;
  // What choosing entry `key` of a menu opened now does (nothing when
  // greyed).
  void choose(const QString& key);
  // The same for a menu opened on a row drawn as `drawn`, acting on
  // `presets` (taken as it opened): the menu may outlive the row, since the
  // list is drawn again while it is open.
  static void choose(zr::Instance& instance, const Props& drawn, const std::vector<ZrPresetPick>& presets,
                     const QString& key);
  // Opens the rename alert (the menu's Rename).
  void rename();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect contentRect() const;
  QFont textFont() const;
  QList<QWidget*> buildMenu();
  std::vector<MenuEntry> menuEntries(const std::vector<ZrPresetPick>& presets) const;

  zr::Instance& instance_;
  Props props_;
  QString renamedTo_;  // shown at once after a rename, until rebuilt
  DropdownSearch<QString>* styleDropdown_ = nullptr;
  QWidget* styleBox_ = nullptr;
  TapGesture tap_;
  std::vector<zr::Subscription> subscriptions_;
};

// One context-menu entry as the rows draw it (icon and text tinted, on the
// menu's fill); choosing it closes the menu first, then runs `action`.
QWidget* presetMenuEntry(zr::Instance& instance, const ZrPresetItem::MenuEntry& entry, std::function<void()> action);
