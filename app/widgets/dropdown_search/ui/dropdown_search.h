#pragma once
// DropdownSearch: the application's pick-list control. A compact,
// borderless field shows the current choice on one line (ending in an
// ellipsis when it is longer) with a small arrow button at its right end;
// a click on the field or the button opens a dark popup menu listing every
// item; a click on an item closes the menu, shows the item and reports it
// (also when it is the item already shown). The menu marks the item the
// field shows and opens below the field, or above it where it has no room
// below, never over it. A click outside the menu, Escape or
// closeDropDownSearch() close the menu without a choice.
//
// DropdownSearchField is the control over the items' shown texts;
// DropdownSearch<T> is the typed front that turns texts back into items.
// Opening the menu takes the keyboard focus from whatever had it (a field
// that was being typed in commits), and the field shows itself focused
// while the menu is open. The menu closes only its own route, never another
// dialog that opened over it.
//
// Threads: GUI thread only.

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "common/style/ui/TextStyle.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class AssetLoader;
class Instance;
}  // namespace zr

class PopupMenuPanel;

// How the field is drawn around its text.
struct DropdownDecoration {
  QMargins contentPadding{6, 0, 6, 0};
  QColor fill = Qt::transparent;
  QColor border = Qt::transparent;
  // While the menu is open.
  QColor focusedBorder = Qt::transparent;
  qreal borderWidth = 1;
  qreal radius = 0;
};

// The named settings, with their defaults.
struct DropdownSearchOptions {
  ZrTextStyle dfTextStyle{QColor::fromRgba(0xFFCCCCCC), 12.0};
  // Null: the built-in decoration (no border, no fill, 6 on both sides).
  std::optional<DropdownDecoration> dropdownSearchDecoration;
  // The arrow shows only while the pointer is over the field.
  bool hideDropDownButton = false;
  // Null: 200.
  std::optional<double> maxHeight;
  // Around the shown text; the arrow stays inside it too (a list row's
  // style ends before the drag handle that lies over its box's end).
  QMargins padding;
  // The arrow's width, the place of its picture and its light
  // (DropdownSearchField::kButtonWidth unless told).
  int buttonWidth = 30;
  // Null: the field's width.
  std::optional<double> popupMenuWidth;
};

// The arrow picture every dropdown shows: "assets/image/common/icon_dropdown.png",
// 20 x 20, tinted white.
QPixmap DropdownSearchIcon(const zr::AssetLoader& assets);

class DropdownSearchField : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDefaultMaxHeight = 200;
  static constexpr int kButtonWidth = 30;
  static constexpr int kIconSize = 20;
  static constexpr int kMenuMinHeight = 48;
  static constexpr int kDefaultHeight = 30;

  ~DropdownSearchField() override;

  // Closes the menu when it is open (as a click outside would); else
  // nothing.
  void closeDropDownSearch();
  // Opens the menu (what a click on the field does).
  void openMenu();

  // The focus flag: true while the menu is open.
  bool isFocused() const { return focused_; }
  bool isHovered() const { return hovered_; }
  bool isMenuOpen() const;
  bool isDropDownButtonShown() const;
  // The open menu, or null.
  PopupMenuPanel* menu() const;
  // The text the field shows ("" for no selection).
  const QString& shownText() const { return shownText_; }
  const QStringList& menuTexts() const { return texts_; }
  QRect dropDownButtonRect() const;
  // Where the shown text is drawn, and the text as drawn there.
  QRect textRect() const;
  QString drawnText() const;

  QSize sizeHint() const override;

 protected:
  DropdownSearchField(zr::Instance& instance, QPixmap dropDownButton, ZrTextStyle itemStyle,
                      DropdownSearchOptions options, QWidget* parent);

  void setMenuTexts(QStringList texts);
  void setShownText(const QString& text);
  // A click on row `index` of the menu: the front records the choice and
  // reports it; the menu is already closed.
  virtual void chosen(int index) = 0;
  // The language or text size changed: the front gives its items' texts
  // again, since they may be translations.
  virtual void refreshTexts() = 0;
  // The row of the item the field shows, -1 for none.
  virtual int selectedIndex() const = 0;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void onRowClicked(int index);
  DropdownDecoration decoration() const;

  zr::Instance& instance_;
  QPixmap dropDownButton_;
  ZrTextStyle itemStyle_;
  DropdownSearchOptions options_;
  QStringList texts_;
  QString shownText_;
  QPointer<PopupMenuPanel> menu_;
  bool focused_ = false;
  bool hovered_ = false;
  bool buttonHovered_ = false;
  TapGesture tap_;
  std::vector<zr::Subscription> subscriptions_;
};

// The shown text of an item without an itemAsString: its own text form.
inline QString dropdownItemText(const QString& item) { return item; }
template <class T>
  requires std::is_arithmetic_v<T>
QString dropdownItemText(T item) {
  return QString::number(item);
}

template <class T>
class DropdownSearch final : public DropdownSearchField {
 public:
  using ItemAsString = std::function<QString(const T&)>;

  DropdownSearch(zr::Instance& instance, QPixmap dropDownButton, std::vector<T> items, ZrTextStyle itemStyle,
                 std::function<void(const T&)> onChanged, std::optional<T> selectedItem,
                 DropdownSearchOptions options = {}, ItemAsString itemAsString = {}, QWidget* parent = nullptr)
      : DropdownSearchField(instance, std::move(dropDownButton), std::move(itemStyle), std::move(options), parent),
        items_(std::move(items)),
        onChanged_(std::move(onChanged)),
        itemAsString_(std::move(itemAsString)) {
    showItems();
    setSelectedItem(std::move(selectedItem));
  }

  const std::vector<T>& items() const { return items_; }
  std::optional<T> getSelectedItem() const { return selected_; }
  std::vector<T> getSelectedItems() const { return selected_ ? std::vector<T>{*selected_} : std::vector<T>{}; }

  // The owner's rebuild: new items, and a new selected item (null: none).
  void setItems(std::vector<T> items) {
    items_ = std::move(items);
    showItems();
  }
  void setSelectedItem(std::optional<T> item) {
    selected_ = std::move(item);
    setShownText(selected_ ? textOf(*selected_) : QString());
  }

 protected:
  void chosen(int index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
    const T item = items_[static_cast<std::size_t>(index)];
    setSelectedItem(item);
    if (onChanged_) onChanged_(item);
  }
  void refreshTexts() override {
    showItems();
    setShownText(selected_ ? textOf(*selected_) : QString());
  }
  int selectedIndex() const override {
    if (!selected_) return -1;
    const auto found = std::find(items_.begin(), items_.end(), *selected_);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
  }

 private:
  QString textOf(const T& item) const { return itemAsString_ ? itemAsString_(item) : dropdownItemText(item); }

  void showItems() {
    QStringList texts;
    for (const T& item : items_) texts << textOf(item);
    setMenuTexts(std::move(texts));
  }

  std::vector<T> items_;
  std::function<void(const T&)> onChanged_;
  ItemAsString itemAsString_;
  std::optional<T> selected_;
};
