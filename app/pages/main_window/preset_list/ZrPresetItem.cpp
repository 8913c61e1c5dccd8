/*
 * One row of the preset librarian. It paints the row's fill, the number and the name, with " *" on
 * the edited current preset, plus a checkbox in manage mode. It embeds a style dropdown whose
 * choice goes straight to the data model. Outside manage mode it offers a context menu of preset
 * operations. A completed tap goes to props_.onTap. Each menu entry goes through choose: Rename
 * opens the rename alert and the other entries call props_.onOperate with the presets the menu was
 * opened on. An edited-type notice on the event bus repaints the row so the asterisk follows the
 * device.
 */
#include "pages/main_window/preset_list/ZrPresetItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/style/zr_functions.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/CheckBoxPainter.h"
#include "widgets/contextmenu/ui/context_menu_area.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace {

constexpr int kMarginTop = 2;
constexpr int kMarginRight = 4;
constexpr int kMarginBottom = 2;
constexpr int kPadLeft = 9;
constexpr int kPadLeftManage = 2;
constexpr int kPadRight = 2;
constexpr int kCheckBoxTarget = 26;
constexpr int kMenuIcon = 20;
constexpr int kStyleBoxMargin = 2;
// Between the style's text and the drag handle.
constexpr int kHandleGap = 2;
// The style's arrow: its picture's chevron is 11 px of its 20, and a pixel
// on either side.
constexpr int kStyleArrowWidth = 14;

// One entry of the row's menu: an icon tinted with the text's colour and
// the text, on the menu's fill. A greyed entry does nothing.
class PresetMenuEntry final : public QWidget {
 public:
  PresetMenuEntry(zr::Instance& instance, const ZrPresetItem::MenuEntry& entry, std::function<void()> action)
      : action_(std::move(action)), greyed_(entry.greyed) {
    // Greyed wins over destructive, so a greyed Delete is drawn grey, not in the delete colour.
    const QRgb colour = entry.greyed        ? ZrPresetItem::kGreyed
                        : entry.destructive ? ZrPresetItem::kDeleteColour
                                            : ZrPresetItem::kTextColour;
    setObjectName(entry.key);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(ZrPresetItem::kMenuEntryFill));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(tintedIcon(instance.assets(), entry.icon, kMenuIcon, QColor::fromRgba(colour)));
    icon->setFixedSize(kMenuIcon, kMenuIcon);
    auto* text = new QLabel(zrTr(instance.locale().value(), entry.key), this);
    text->setFont(ZrTextStyle{QColor::fromRgba(colour), TextSizeScale::Step::s14}.font(instance));
    text->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
  }

  bool isGreyed() const { return greyed_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override { tap_.press(*event); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a tap pressed and released inside the entry counts. The action is copied to a local
    // before the menu closes, so it can still run if closing the menu removes this entry.
    if (!tap_.release(*event, rect()) || greyed_) return;
    auto action = action_;
    closeContextMenu(this);
    if (action) action();
  }

 private:
  std::function<void()> action_;
  bool greyed_;
  TapGesture tap_;
};

}  // namespace

// Gives code outside this file the same entry widget the row's own menu uses.
QWidget* presetMenuEntry(zr::Instance& instance, const ZrPresetItem::MenuEntry& entry, std::function<void()> action) {
  return new PresetMenuEntry(instance, entry, std::move(action));
}

QString psOperateText(PsOperate operation) {
  // Indexed by the enum's value, so this order must follow PsOperate's: index 2 gives
  // "PsOperate.DeletePreset".
  static const char* const names[] = {"ImportPreset", "ExportPreset", "DeletePreset", "copyPreset", "pastePreset"};
  return QStringLiteral("PsOperate.") + QLatin1String(names[static_cast<int>(operation)]);
}

ZrPresetItem::ZrPresetItem(zr::Instance& instance, Props props, QWidget* parent)
    : QWidget(parent), instance_(instance), props_(std::move(props)) {
  setFixedHeight(kHeight);
  setFocusPolicy(Qt::ClickFocus);
  // The row paints the box's background: a style sheet per row would have
  // every row's widgets polished again at each rebuild.
  styleBox_ = new QWidget(this);
  styleBox_->setObjectName(QStringLiteral("styleBox"));
  auto* boxLayout = new QHBoxLayout(styleBox_);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  DropdownSearchOptions options;
  options.dfTextStyle = ZrTextStyle{QColor::fromRgba(kStyleText), 12.0};
  options.popupMenuWidth = kMenuWidth;
  // The arrow shows under the pointer only: the style takes the box, up to
  // the list's drag handle where the platform draws one over the row's end,
  // and the arrow never lies under the handle's lines.
  options.hideDropDownButton = true;
  // Room is kept for the drag handle only where the platform draws one over the row's end;
  // elsewhere it is 0.
  const int handleRoom = ZrReorderableListView::platformDragStart() == ZrReorderableListView::DragStart::handle
                             ? ZrReorderableListView::kHandleSize + ZrReorderableListView::kHandleEndGap -
                                   ZrReorderableListView::kHandleLinesInset
                             : 0;
  // The part of the handle's room that reaches past the row's right margin, its right padding and
  // the dropdown's own content padding. When the handle fits inside those, the negative result is
  // clamped to 0 at the next line.
  const int underHandle = handleRoom - kMarginRight - kPadRight - DropdownDecoration{}.contentPadding.right();
  options.padding = QMargins(0, 0, std::max(0, underHandle + kHandleGap), 0);
  // Under the pointer the arrow stands between the style and the handle,
  // as narrow as the ink of its picture, so a short style stays whole.
  options.buttonWidth = kStyleArrowWidth;
  // The dropdown takes its own vector, so the style names are copied out of styleNameList.
  std::vector<QString> styles(styleNameList().begin(), styleNameList().end());
  styleDropdown_ = new DropdownSearch<QString>(
      instance, DropdownSearchIcon(instance.assets()), std::move(styles),
      ZrTextStyle{QColor::fromRgba(kTextColour), TextSizeScale::Step::s14},
      [this](const QString& style) {
        // The device hears every choice, the one already shown too; the row
        // shows the new style when the list is rebuilt.
        if (ZrModelPresetControl* model = presetDataModel(instance_)) model->editPresetStyle(props_.pick, style);
      },
      props_.style, options, {}, styleBox_);
  boxLayout->addWidget(styleDropdown_);

  // In manage mode the row has no context menu; ticks choose the presets there.
  if (!props_.manageMode) {
    new ContextMenuArea(instance, this, [this] { return buildMenu(); }, kMenuWidth);
  }
  // The subscription is kept in subscriptions_, so it ends with the row.
  subscriptions_.push_back(instance.eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& notice) {
    if (notice.cmd == ZrModelPresetControl::kEditedType) update();
  }));
}

ZrPresetItem::~ZrPresetItem() = default;

QRect ZrPresetItem::contentRect() const {
  return rect().adjusted(0, kMarginTop, -kMarginRight, -kMarginBottom);
}

QFont ZrPresetItem::textFont() const { return ZrTextStyle{{}, TextSizeScale::Step::s14}.font(instance_); }

QRect ZrPresetItem::checkBoxRect() const {
  if (!props_.manageMode) return {};
  const QRect content = contentRect();
  return {content.left() + kPadLeftManage, content.center().y() - kCheckBoxTarget / 2 + 1, kCheckBoxTarget,
          kCheckBoxTarget};
}

QRect ZrPresetItem::nameRect() const {
  const QRect content = contentRect();
  // The name starts after the checkbox, or after kPadLeft, plus the number column that paintEvent
  // fills. It ends where the style box begins. A row too narrow for a name gets width 0, not a
  // negative width.
  const int left = (props_.manageMode ? checkBoxRect().right() + 1 : content.left() + kPadLeft) + kNumberWidth;
  const int right = content.right() - kPadRight - kStyleWidth;
  return {left, content.top(), std::max(0, right - left), content.height()};
}

QString ZrPresetItem::shownName() const {
  // A name given in the rename alert shows at once and overrides props_.name until the row is
  // built again.
  if (!renamedTo_.isNull()) return renamedTo_;
  PresetListSourceController* controller = presetListController(instance_);
  ZrModelPresetControl* model = presetDataModel(instance_);
  bool marked = false;
  // The asterisk needs an edited current preset and a row whose number equals the number at the
  // selected position. Numbers, not text, tell rows apart. Both indices are bounds-checked first,
  // so a list refilled under the row marks nothing.
  if (controller && model && model->currentPreset && model->currentPreset->edited == 1) {
    const auto& list = model->presetList;
    const int selected = controller->selectedIndex.value();
    const auto* rows = controller->listModels.value();
    if (rows && props_.index < static_cast<int>(rows->size()) && selected >= 0 &&
        selected < static_cast<int>(list.size())) {
      marked = (*rows)[static_cast<std::size_t>(props_.index)].number == list[static_cast<std::size_t>(selected)].number;
    }
  }
  return marked ? props_.name + QStringLiteral(" *") : props_.name;
}

QString ZrPresetItem::drawnName() const {
  const QFontMetrics metrics(textFont());
  // The name, asterisk included, is cut with an ellipsis at the name rect's width.
  return metrics.elidedText(shownName(), Qt::ElideRight, nameRect().width());
}

void ZrPresetItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QRect content = contentRect();
  // The box ends kPadRight short of the content's right edge and starts one pixel after nameRect's
  // right edge. It is inset kStyleBoxMargin above and below.
  styleBox_->setGeometry(content.right() - kPadRight - kStyleWidth + 1, content.top() + kStyleBoxMargin, kStyleWidth,
                         content.height() - 2 * kStyleBoxMargin);
}

void ZrPresetItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect content = contentRect();
  QPainterPath background;
  background.addRoundedRect(QRectF(content), 2, 2);
  painter.fillPath(background,
                   QColor::fromRgba(props_.checked && !props_.manageMode ? kCheckedFill : kRowFill));
  QPainterPath styleBackground;
  styleBackground.addRoundedRect(QRectF(styleBox_->geometry()), 2, 2);
  painter.fillPath(styleBackground, QColor::fromRgba(kRowFill));
  if (props_.manageMode) {
    // The 26 px target is inset 5 px on each side, so the drawn box is 16 px.
    const QRectF box = QRectF(checkBoxRect()).adjusted(5, 5, -5, -5);
    paintCheckBox(painter, box, props_.checked, QColor::fromRgba(props_.checked ? kAccent : kGreyed),
                  QColor::fromRgba(kAccent));
  }
  const QColor text = QColor::fromRgba(props_.selected ? kAccent : kTextColour);
  painter.setPen(text);
  painter.setFont(textFont());
  const QRect name = nameRect();
  // The number goes in the kNumberWidth strip just left of the name rect, the same strip nameRect
  // leaves free.
  painter.drawText(QRect(name.left() - kNumberWidth, name.top(), kNumberWidth, name.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, props_.number);
  painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, drawnName());
}

void ZrPresetItem::mousePressEvent(QMouseEvent* event) {
  // A press the tap gesture does not take goes on to QWidget, so the parent can still see it.
  if (!tap_.press(*event)) QWidget::mousePressEvent(event);
}

void ZrPresetItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!tap_.release(*event, rect())) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // The modifiers go along, so the panel can tell a plain click from one with keys held.
  if (props_.onTap) props_.onTap(event->modifiers());
}

void ZrPresetItem::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click: a click of its own.
  if (event->button() == Qt::LeftButton) tap_.press(*event);
}

std::vector<ZrPresetItem::MenuEntry> ZrPresetItem::menuEntries() const { return menuEntries(menuPresets()); }

std::vector<ZrPresetItem::MenuEntry> ZrPresetItem::menuEntries(const std::vector<ZrPresetPick>& presets) const {
  ZrModelPresetControl* model = presetDataModel(instance_);
  // Paste is greyed when there is no model or when copyPresetIndex is -1.
  const bool nothingCopied = !model || model->copyPresetIndex == -1;
  // Rename, Copy and Paste act on one preset: the row's own, or the one
  // ticked row it is; not on several ticked rows at once.
  const bool several = presets.size() > 1;
  return {
      {QStringLiteral("Import"), QString::fromLatin1(kImportIcon), false, false},
      {QStringLiteral("Export"), QString::fromLatin1(kExportIcon), false, false},
      {QStringLiteral("Rename"), QString::fromLatin1(kRenameIcon), several, false},
      {QStringLiteral("Copy"), QString::fromLatin1(kCopyIcon), several, false},
      {QStringLiteral("Paste"), QString::fromLatin1(kPasteIcon), several || nothingCopied, false},
      {QStringLiteral("Delete"), QString::fromLatin1(kDeleteIcon), false, true},
  };
}

std::vector<ZrPresetPick> ZrPresetItem::menuPresets() const {
  // Without a menuPresets provider, the menu acts on this row's preset alone.
  return props_.menuPresets ? props_.menuPresets() : std::vector<ZrPresetPick>{props_.pick};
}

void ZrPresetItem::choose(const QString& key) {
  const std::vector<ZrPresetPick> presets = menuPresets();
  // Only an entry whose key matches and that is not greyed acts. Rename goes through the member
  // rename, so the row shows the new name at once.
  for (const MenuEntry& entry : menuEntries(presets)) {
    if (entry.key != key || entry.greyed) continue;
    if (key == QLatin1String("Rename")) {
      rename();
      return;
    }
    choose(instance_, props_, presets, key);
  }
}

void ZrPresetItem::choose(zr::Instance& instance, const Props& drawn, const std::vector<ZrPresetPick>& presets,
                          const QString& key) {
  // The lambda captures by reference and runs only inside this call.
  auto operate = [&drawn, &presets](PsOperate operation) {
    if (drawn.onOperate) drawn.onOperate(operation, presets);
  };
  if (key == QLatin1String("Import")) operate(PsOperate::ImportPreset);
  if (key == QLatin1String("Export")) operate(PsOperate::ExportPreset);
  // The static Rename path has no onNamed, so no row shows the name early; the list shows it once
  // rebuilt.
  if (key == QLatin1String("Rename")) renamePresetAt(instance, drawn.pick);
  if (key == QLatin1String("Copy")) operate(PsOperate::copyPreset);
  if (key == QLatin1String("Paste")) operate(PsOperate::pastePreset);
  if (key == QLatin1String("Delete")) operate(PsOperate::DeletePreset);
}

void ZrPresetItem::rename() {
  // The QPointer makes the callback do nothing if the row was deleted, for example by a rebuild,
  // before the user pressed OK.
  QPointer<ZrPresetItem> self = this;
  renamePresetAt(instance_, props_.pick, [self](const QString& name) {
    if (!self) return;
    self->renamedTo_ = name;
    self->update();
  });
}

QList<QWidget*> ZrPresetItem::buildMenu() {
  QList<QWidget*> out;
  QPointer<ZrPresetItem> self = this;
  zr::Instance* instance = &instance_;
  // The menu acts on what it was opened on: the row may be drawn again,
  // and the ticks change, while it is open.
  const std::vector<ZrPresetPick> presets = menuPresets();
  for (const MenuEntry& entry : menuEntries(presets)) {
    // Each entry keeps copies of the props and the picks, so it still acts on what the menu was
    // opened on after a rebuild or a change of ticks. If the row is gone, Rename falls through to
    // the static choose, which still opens the alert.
    auto* widget = new PresetMenuEntry(instance_, entry, [self, instance, drawn = props_, presets, key = entry.key] {
      if (self && key == QLatin1String("Rename")) {
        self->rename();
      } else {
        choose(*instance, drawn, presets, key);
      }
    });
    // Only the Export entry gets a minimum width; the other entries keep their layout's own width.
    if (entry.key == QLatin1String("Export")) widget->setMinimumWidth(120);
    out << widget;
  }
  return out;
}
