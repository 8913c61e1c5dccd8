#include "widgets/dropdown_search/ui/dropdown_search.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "runtime/ui/AssetPixmap.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "widgets/common/ui/InkColours.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/common/ui/TextLines.h"

// The arrow's picture is compiled into the library; a static build must ask
// for it explicitly (outside any namespace).
static void initDropdownResources() { Q_INIT_RESOURCE(dropdown_search); }

namespace {

constexpr const char* kIconAsset = "assets/image/common/icon_dropdown.png";
const QColor kIconTint = QColor::fromRgba(0xFFFFFFFF);
// The arrow button's light under the pointer.
const QColor kButtonHoverColour = QColor::fromRgba(0x1FFFFFFF);

}  // namespace

QPixmap DropdownSearchIcon(const zr::AssetLoader& assets) {
  initDropdownResources();
  const int side = DropdownSearchField::kIconSize;
  QPixmap icon = zr::assetPixmap(assets, QString::fromLatin1(kIconAsset), QSize(side, side));
  if (icon.isNull()) return icon;
  QPainter painter(&icon);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRect(0, 0, side, side), kIconTint);
  return icon;
}

DropdownSearchField::DropdownSearchField(zr::Instance& instance, QPixmap dropDownButton, ZrTextStyle itemStyle,
                                         DropdownSearchOptions options, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      dropDownButton_(std::move(dropDownButton)),
      itemStyle_(std::move(itemStyle)),
      options_(std::move(options)) {
  setMouseTracking(true);
  setFont(options_.dfTextStyle.font(instance_));
  subscriptions_ = followTextSettings(instance_, [this] {
    setFont(options_.dfTextStyle.font(instance_));
    refreshTexts();
    updateGeometry();
    update();
  });
}

DropdownSearchField::~DropdownSearchField() {
  // The menu's rows call back into this field: close it with the field.
  if (menu_) {
    disconnect(menu_, nullptr, this, nullptr);
    menu_->closeAtOnce();
  }
}

bool DropdownSearchField::isMenuOpen() const { return menu_ && menu_->isOpen(); }

PopupMenuPanel* DropdownSearchField::menu() const { return isMenuOpen() ? menu_.data() : nullptr; }

DropdownDecoration DropdownSearchField::decoration() const {
  return options_.dropdownSearchDecoration.value_or(DropdownDecoration{});
}

void DropdownSearchField::setMenuTexts(QStringList texts) { texts_ = std::move(texts); }

void DropdownSearchField::setShownText(const QString& text) {
  shownText_ = text;
  update();
}

bool DropdownSearchField::isDropDownButtonShown() const { return !options_.hideDropDownButton || hovered_; }

QRect DropdownSearchField::dropDownButtonRect() const {
  const int right = decoration().contentPadding.right() + options_.padding.right();
  return {width() - right - options_.buttonWidth, 0, options_.buttonWidth, height()};
}

QSize DropdownSearchField::sizeHint() const {
  const QMargins padding = decoration().contentPadding + options_.padding;
  const int text = fontMetrics().horizontalAdvance(shownText_);
  return {padding.left() + text + padding.right() + options_.buttonWidth,
          std::max(kDefaultHeight, fontMetrics().height() + padding.top() + padding.bottom())};
}

void DropdownSearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DropdownDecoration look = decoration();
  const QRectF box = QRectF(rect()).adjusted(look.borderWidth / 2, look.borderWidth / 2, -look.borderWidth / 2,
                                             -look.borderWidth / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, look.radius, look.radius);
  painter.fillPath(shape, look.fill);
  const QColor ink = inkColour(tap_.isPressed(), hovered_);
  if (ink.alpha() > 0) painter.fillPath(shape, ink);
  const QColor border = focused_ ? look.focusedBorder : look.border;
  if (border.alpha() > 0 && look.borderWidth > 0) painter.strokePath(shape, QPen(border, look.borderWidth));

  if (isDropDownButtonShown() && !dropDownButton_.isNull()) {
    const QRect button = dropDownButtonRect();
    if (buttonHovered_) {
      const int diameter = std::min(button.width(), button.height());
      painter.setPen(Qt::NoPen);
      painter.setBrush(kButtonHoverColour);
      painter.drawEllipse(QRectF(button.center().x() - diameter / 2.0 + 0.5, button.center().y() - diameter / 2.0 + 0.5,
                                 diameter, diameter));
    }
    const QRect icon(button.center().x() - kIconSize / 2 + 1, button.center().y() - kIconSize / 2 + 1, kIconSize,
                     kIconSize);
    painter.drawPixmap(icon, dropDownButton_);
  }
  const QRect text = textRect();
  painter.setClipRect(text);
  painter.setFont(font());
  painter.setPen(options_.dfTextStyle.colour);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, drawnText());
}

QRect DropdownSearchField::textRect() const {
  QRect text = rect().marginsRemoved(decoration().contentPadding).marginsRemoved(options_.padding);
  // A field without an arrow picture keeps no room for one.
  if (isDropDownButtonShown() && !dropDownButton_.isNull()) text.setRight(dropDownButtonRect().left() - 1);
  return text;
}

// One line; a text longer than its room ends in an ellipsis rather than
// in half a character.
QString DropdownSearchField::drawnText() const {
  return text_lines::oneLine(shownText_, fontMetrics(), textRect().width());
}

void DropdownSearchField::mousePressEvent(QMouseEvent* event) {
  if (tap_.press(*event)) update();
}

void DropdownSearchField::mouseMoveEvent(QMouseEvent* event) {
  const bool overButton = isDropDownButtonShown() && dropDownButtonRect().contains(event->position().toPoint());
  if (overButton != buttonHovered_) {
    buttonHovered_ = overButton;
    update();
  }
}

void DropdownSearchField::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(*event, rect());
  update();
  if (tapped) openMenu();
}

void DropdownSearchField::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  buttonHovered_ = isDropDownButtonShown() && dropDownButtonRect().contains(event->position().toPoint());
  update();
}

void DropdownSearchField::leaveEvent(QEvent*) {
  hovered_ = false;
  buttonHovered_ = false;
  update();
}

void DropdownSearchField::openMenu() {
  if (isMenuOpen()) return;
  if (!focused_) {
    // The menu takes the keyboard and gives it back when it closes. A field
    // of this window that was being typed in commits its text and does not
    // get it back: the keyboard stays with this field. Whatever else holds
    // it keeps it, and so does another window's widget: a window left
    // without a focus widget would hand the keyboard, when it is activated
    // again, to the first value field of its tab chain.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == window() && focus->testAttribute(Qt::WA_InputMethodEnabled)) {
      setFocus(Qt::OtherFocusReason);
    }
    focused_ = true;
  }
  const double maxHeight = options_.maxHeight.value_or(kDefaultMaxHeight);
  auto* list = new SelectionWidget(instance_, texts_, itemStyle_, maxHeight, [this](int index) { onRowClicked(index); },
                                   selectedIndex());
  // Below the field where its rows fit, else above it; never over it.
  const QWidget& overlay = zr::Navigator::of(instance_);
  const MenuAnchor anchor = menuAnchorBelow(*this, overlay);
  const MenuSide side = menuSideFor(overlay.height(), anchor, std::max(kMenuMinHeight, list->preferredHeight()));
  list->setRoom(static_cast<int>(menuRoom(overlay.height(), anchor, side)));
  const int menuWidth = static_cast<int>(std::lround(options_.popupMenuWidth.value_or(width())));
  const QSize size(menuWidth, std::max(kMenuMinHeight, list->preferredHeight()));
  menu_ = customShowMenu(instance_, *this, list, size, side);
  connect(menu_, &RoutePopup::closed, this, [this] {
    focused_ = false;
    update();
  });
  update();
}

void DropdownSearchField::closeDropDownSearch() {
  if (isMenuOpen()) menu_->close();
}

void DropdownSearchField::onRowClicked(int index) {
  closeDropDownSearch();
  chosen(index);
  focused_ = false;
  update();
}
