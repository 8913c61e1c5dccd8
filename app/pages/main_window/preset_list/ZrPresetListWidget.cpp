/*
 * Builds the preset panel: a tab row switching between the preset list and the IR tab, a search
 * field and style filter, a reorderable list whose rows are built on demand, and a toolbar shown
 * only in manage mode. State is shared with a PresetListSourceController (selection, search text,
 * style filter, manage mode, list models) and the ZrModelPresetControl data model, and almost
 * every change to them ends in rebuild(), which recomputes the shown positions, reloads the list
 * and restyles the toolbar. Notices from the event bus refresh the rows, re-point the selection,
 * or give the keys back after a preset load. Ticked rows are held as list-model positions in
 * selectedRows_, and commands turn them into ZrPresetPick values (preset numbers) so they act on
 * the presets drawn; followList moves the ticks when the model's order changes. Keys reach
 * getRawKeyboardOnKey through the list's event filter.
 */
#include "pages/main_window/preset_list/ZrPresetListWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "common/style/zr_functions.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPresetControl.h"
#include "model/preset_batch/ZrModelUploadCenter.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_list/PresetListScroll.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "runtime/DialogSeam.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/Route.h"
#include "widgets/common/input/TextInputRule.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/TapGesture.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "widgets/ui/toggle_button.h"

namespace {

constexpr QRgb kBarFill = 0xFF2B2C2E;
constexpr QRgb kManageFill = 0xFF444547;
constexpr QRgb kAccent = 0xFFF4B755;
constexpr QRgb kGreyed = 0xFF666666;
constexpr QRgb kDeleteColour = 0xFFF44336;
constexpr int kToolbarIcon = 30;
constexpr const char* kManageIcon = "assets/image/preset_list/preset list_btn_select.png";

// A box that reports a left click (the manage button).
class ClickBox final : public QWidget {
 public:
  // onClick_ may be empty; the release handler checks it before calling.
  explicit ClickBox(std::function<void()> onClick, QWidget* parent = nullptr)
      : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { tap_.press(*event); }
  // Fires only on release, and only when TapGesture accepts the press and release as one tap
  // inside rect(); a press inside followed by a release outside does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (tap_.release(*event, rect()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
  TapGesture tap_;
};

// A toolbar button: its picture, drawn in the colours of its state.
class ToolbarIcon final : public QAbstractButton {
 public:
  explicit ToolbarIcon(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kToolbarIcon, kToolbarIcon);
    setCursor(Qt::PointingHandCursor);
  }
  // rebuild() calls this for every toolbar button on every rebuild, so the picture always carries
  // the tint for the current enabled state.
  void setPicture(QPixmap picture) {
    picture_ = std::move(picture);
    update();
  }

 protected:
  // Only the pixmap is drawn, stretched to the whole button: there is no frame or text, so enabled
  // and disabled differ only by the tint rebuild() chose.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
  }

 private:
  QPixmap picture_;
};

// Left and Right are included so eventFilter swallows them as well, although only Up and Down step
// through presets.
bool isArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right; }

// Keeps selectedRows_ free of duplicates; ticking the same row twice through this helper leaves
// one entry.
void addOnce(std::vector<int>& rows, int value) {
  if (std::find(rows.begin(), rows.end(), value) == rows.end()) rows.push_back(value);
}

// Formats a colour for style sheets with every channel as an integer, for example QColor(255, 0,
// 0, 255) gives "rgba(255,0,0,255)".
QString rgba(QRgb colour) {
  const QColor c = QColor::fromRgba(colour);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The toolbar's buttons: tooltip key and icon.
struct ToolbarEntry {
  const char16_t* key;
  const char* icon;
};
// The order here is the left-to-right order of the buttons built in buildToolbar.
constexpr ToolbarEntry kToolbar[] = {
    {u"Import Preset", kImportIcon}, {u"Export Preset", kExportIcon}, {u"Rename", kRenameIcon},
    {u"Copy", kCopyIcon},            {u"Paste", kPasteIcon},          {u"Delete", kDeleteIcon},
};

}  // namespace

// The list view as the controller's scroll controller.
class ZrPresetListWidget::ListScroll final : public PresetListScroll {
 public:
  explicit ListScroll(ZrReorderableListView& list) : list_(&list) {}
  double scrollOffset() const override { return list_->verticalScrollBar()->value(); }
  double viewportHeight() const override { return list_->viewport()->height(); }
  double maxScrollOffset() const override { return list_->verticalScrollBar()->maximum(); }
  // The controller works in doubles; the offset is rounded to the nearest pixel, so 120.6 becomes
  // 121. Nothing is set once the list is gone.
  void setScrollOffset(double offset) override {
    if (list_) list_->verticalScrollBar()->setValue(static_cast<int>(std::lround(offset)));
  }

 private:
  QPointer<ZrReorderableListView> list_;
};

// The order below matters: buildPresetTab creates search_, list_, scroll_ and the toolbar, and
// applyTexts and rebuild at the end dereference all of them.
ZrPresetListWidget::ZrPresetListWidget(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  initMainWindowResources();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(15);
  auto* tabRow = new QHBoxLayout;
  tabRow->setSpacing(80);
  tabRow->addStretch();
  const QString locale = instance.locale().value();
  presetTabButton_ = new ZrToggleButton(instance, 0, zrTr(locale, u"Preset List"), this);
  irTabButton_ = new ZrToggleButton(instance, 1, zrTr(locale, u"IR(20)"), this);
  tabRow->addWidget(presetTabButton_);
  tabRow->addWidget(irTabButton_);
  tabRow->addStretch();
  column->addLayout(tabRow);
  column->addSpacing(12);
  tabs_ = new QStackedWidget(this);
  tabs_->addWidget(buildPresetTab());
  irTab_ = new QWidget(tabs_);
  new QVBoxLayout(irTab_);
  irTab_->layout()->setContentsMargins(0, 0, 0, 0);
  tabs_->addWidget(irTab_);
  // Runs after irTab_ has its layout, so rebuildIrTab finds one to fill.
  rebuildIrTab();
  column->addWidget(tabs_, 1);

  // The shown tab follows the shared tab index only when that controller is registered.
  // tabController_ also gates Ctrl+A and Shift range ticking, which act only on tab 0.
  if (instance.controllers().isRegistered<ListSelectedController>()) {
    auto tab = instance.controllers().find<ListSelectedController>().sharedSelectedIndex();
    tabController_ = tab->value();
    tabs_->setCurrentIndex(tabController_);
    // Every subscription is stored so it lasts exactly as long as the widget.
    subscriptions_.push_back(tab->onChanged([this](const int& index) {
      tabController_ = index;
      showTab(index);
    }));
  }

  subscriptions_.push_back(instance.eventBus().on<ZrMessageNoticeEvent>(
      [this](const ZrMessageNoticeEvent& notice) { onNotice(notice.cmd); }));
  subscriptions_.push_back(instance.eventBus().on<ZrModelOperate>(
      [this](const ZrModelOperate& job) { onOperatePublished(job); }));
  subscriptions_.push_back(instance.eventBus().on<ZrModelExport>(
      [this](const ZrModelExport& job) { onExportPublished(job); }));
  // Every QString published on the bus arrives here; only kRefreshText triggers a refresh.
  subscriptions_.push_back(instance.eventBus().on<QString>([this](const QString& text) {
    if (text == QLatin1String(kRefreshText)) onSavePresetRefresh();
  }));
  // Watches focus across the whole application; the destructor disconnects it first.
  connect(qApp, &QApplication::focusChanged, this, &ZrPresetListWidget::onFocusChanged);

  // Subscribes to the model's list changes before the controller is seeded, so a reorder from now
  // on moves the ticks and selection with their presets.
  watchList();
  if (PresetListSourceController* c = controller()) {
    // A loop over a single observable: any change of the selected index redraws the rows.
    for (auto* observable : {&c->selectedIndex}) {
      controllerSubscriptions_.push_back(observable->onChanged([this](const int&) { rebuild(); }));
    }
    controllerSubscriptions_.push_back(c->listModels.onChanged([this](auto&) { rebuild(); }));
    controllerSubscriptions_.push_back(c->searchText.onChanged([this](const QString&) { rebuild(); }));
    controllerSubscriptions_.push_back(c->styleFilter.onChanged([this](const QString&) { rebuild(); }));
    controllerSubscriptions_.push_back(c->manageMode.onChanged([this](const bool&) { rebuild(); }));
    controllerSubscriptions_.push_back(c->onRefresh([this] { rebuild(); }));
    // When the controller's prompt closes, clicks and keys are accepted again.
    c->setOnPromptClosed([this] { inputReady_ = true; });
    // A switch that did not go (given up, or its question closed) leaves
    // the device where it was: the keys and the next click work again.
    c->setOnSwitchGivenUp([this] {
      navHeld_ = false;
      clearStepTimer();
      inputReady_ = true;
    });
    // The list models point at the model's presetList itself, and the selection starts at the
    // model's current index with the same false flag onNotice uses for an in-range index.
    if (ZrModelPresetControl* m = model()) {
      c->listModels.set(&m->presetList);
      c->updateSelectedIndex(m->currentPresetIndex, false);
    }
    // The list shows now: from here on a selection scrolls it.
    c->attachScroll(scroll_.get());
    // Deferred to the event loop so it runs after construction ends; it scrolls to the selected
    // row's filtered position, which is -1 when the search or style filter hides that row.
    firstFrame_ = instance.timers().zeroDelay([this] {
      if (PresetListSourceController* c = controller()) {
        c->updateScrollOffset(scroll_.get(), c->getFilteredItemsForListModelsIndex(c->selectedIndex.value()));
      }
    });
  }
  // A language change relabels the texts and rebuilds the IR tab; the style filter's entries stay
  // untranslated and are translated only when shown.
  subscriptions_.push_back(instance.locale().onChanged([this](const QString&) {
    applyTexts();
    rebuildIrTab();
  }));
  applyTexts();
  rebuild();
}

// The focus slot is disconnected first so no focus change reaches a widget being torn down. The
// controller's scroll is detached only if it is still this widget's, and callbacks that capture
// this are cleared.
ZrPresetListWidget::~ZrPresetListWidget() {
  disconnect(qApp, nullptr, this, nullptr);
  for (QPointer<zr::Route>* route : {&progressRoute_, &locationRoute_, &loadingRoute_}) closeRoute(*route);
  if (PresetListSourceController* c = controller()) {
    if (c->scrollController() == scroll_.get()) c->attachScroll(nullptr);
    c->setOnPromptClosed({});
    c->setOnSwitchGivenUp({});
  }
}

// Looked up on every call and possibly null, which is why almost every method checks it before
// use.
PresetListSourceController* ZrPresetListWidget::controller() const { return presetListController(instance_); }

ZrModelPresetControl* ZrPresetListWidget::model() const { return presetDataModel(instance_); }

// Turns a preset number into its row in the current order; nullopt without a model or when the
// preset is no longer listed.
std::optional<int> ZrPresetListWidget::rowOfPick(ZrPresetPick pick) const {
  const ZrModelPresetControl* m = model();
  return m ? m->rowOf(pick) : std::nullopt;
}

// Without a model it returns default picks, one for each row asked for.
std::vector<ZrPresetPick> ZrPresetListWidget::picksAt(const std::vector<int>& rows) const {
  const ZrModelPresetControl* m = model();
  return m ? m->picksAt(rows) : std::vector<ZrPresetPick>(rows.size());
}

// Re-subscribes only when the model pointer changes, replacing listWatch_; with no model an empty
// Subscription is stored.
void ZrPresetListWidget::watchList() {
  ZrModelPresetControl* m = model();
  if (m == watched_) return;
  watched_ = m;
  listWatch_ = m ? m->onListChanged([this](const std::vector<int>& before) { followList(before); }) : zr::Subscription();
}

// before holds the preset numbers in their old row order. Each old row is mapped to the new row of
// the same number, so with before = {7, 3, 9} a tick on row 1 (preset 3) becomes row 0 if preset 3
// now comes first.
void ZrPresetListWidget::followList(const std::vector<int>& before) {
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  const auto now = [&](int p) -> int {
    if (p < 0 || p >= static_cast<int>(before.size())) return -1;
    return m->rowOf(ZrPresetPick{before[static_cast<std::size_t>(p)]}).value_or(-1);
  };
  // What the window marks stays on its presets: the ticked rows, and the
  // selection (the device plays that preset wherever it now is).
  for (int& p : selectedRows_) p = now(p);
  // Ticks whose preset is gone, or whose old row was out of range, are dropped.
  std::erase(selectedRows_, -1);
  const int selected = now(c->selectedIndex.value());
  // The selection moves only if its preset still exists; otherwise it stays where it was.
  if (selected >= 0) c->updateSelectedIndex(selected, false);
  // Drawn again at once: no row may show a preset other than the one a
  // command on it would name.
  rebuild();
}

// Builds the preset tab top to bottom: search and manage row, title and style filter row, the
// list, then the toolbar. It sets the members that applyTexts and rebuild use.
QWidget* ZrPresetListWidget::buildPresetTab() {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(0);
  search_ = new ZrTextField(tab);
  search_->setObjectName(QStringLiteral("presetSearch"));
  search_->setFixedHeight(34);
  // Typing is limited by the file-name character test and by kSearchMaxLength.
  search_->setInputRule({isFileNameCharacter, kSearchMaxLength});
  search_->setFont(ZrTextStyle{{}, 16.0}.font(instance_));
  search_->setTextColour(QColor::fromRgba(0xFFCCCCCC));
  search_->setStyleSheet(QStringLiteral("#presetSearch { background: transparent; border: 1px solid %1;"
                                        " border-radius: 2px; padding: 8px 4px; }")
                             .arg(rgba(kBarFill)));
  QPalette searchPalette = search_->palette();
  searchPalette.setColor(QPalette::PlaceholderText, QColor::fromRgba(kBarFill));
  search_->setPalette(searchPalette);
  // The field starts with the controller's search text, and each edit is written back; the
  // searchText subscription then rebuilds the rows.
  if (PresetListSourceController* c = controller()) search_->showText(c->searchText.value());
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (PresetListSourceController* c = controller()) c->searchText.set(text);
  });
  searchRow->addWidget(search_, 1);
  searchRow->addSpacing(4);

  // Clicking the box toggles manage mode, which shows the toolbar and changes what a row click
  // does.
  manageButton_ = new ClickBox([this] { toggleManage(); }, tab);
  manageButton_->setObjectName(QStringLiteral("manageButton"));
  manageButton_->setFixedSize(88, 32);
  manageButton_->setAttribute(Qt::WA_StyledBackground);
  manageButton_->setStyleSheet(QStringLiteral("#manageButton { background: %1; border-radius: 2px; }").arg(rgba(kManageFill)));
  auto* manageRow = new QHBoxLayout(manageButton_);
  manageRow->setContentsMargins(5, 0, 5, 0);
  manageRow->setSpacing(2);
  manageRow->addStretch();
  manageIcon_ = new QLabel(manageButton_);
  manageIcon_->setPixmap(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kManageIcon), QSize(20, 20)));
  manageIcon_->setFixedSize(20, 20);
  manageText_ = new QLabel(manageButton_);
  manageText_->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(kAccent)));
  manageText_->setFont(ZrTextStyle{{}, TextSizeScale::Step::s14}.font(instance_));
  manageRow->addWidget(manageIcon_);
  manageRow->addWidget(manageText_);
  manageRow->addStretch();
  searchRow->addWidget(manageButton_);
  column->addLayout(searchRow);
  column->addSpacing(10);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(0);
  auto* titleBox = new QWidget(tab);
  titleBox->setObjectName(QStringLiteral("titleBox"));
  titleBox->setAttribute(Qt::WA_StyledBackground);
  titleBox->setStyleSheet(QStringLiteral("#titleBox { background: %1; border-radius: 2px; }").arg(rgba(kBarFill)));
  titleBox->setFixedHeight(32);
  auto* titles = new QHBoxLayout(titleBox);
  titles->setContentsMargins(9, 0, 0, 0);
  titles->setSpacing(0);
  numberTitle_ = new QLabel(titleBox);
  // The header's number column has the rows' number width, and the filter box below has the rows'
  // style width, so header and rows line up.
  numberTitle_->setFixedWidth(ZrPresetItem::kNumberWidth);
  nameTitle_ = new QLabel(titleBox);
  for (QLabel* label : {numberTitle_, nameTitle_}) {
    label->setFont(ZrTextStyle{{}, TextSizeScale::Step::s14}.font(instance_));
    label->setStyleSheet(QStringLiteral("color: #CCCCCC;"));
  }
  titles->addWidget(numberTitle_);
  titles->addWidget(nameTitle_, 1);
  titleRow->addWidget(titleBox, 1);
  titleRow->addSpacing(4);
  auto* filterBox = new QWidget(tab);
  filterBox->setObjectName(QStringLiteral("filterBox"));
  filterBox->setAttribute(Qt::WA_StyledBackground);
  filterBox->setStyleSheet(QStringLiteral("#filterBox { background: %1; border-radius: 2px; }").arg(rgba(kBarFill)));
  filterBox->setFixedSize(ZrPresetItem::kStyleWidth, 32);
  auto* filterLayout = new QHBoxLayout(filterBox);
  filterLayout->setContentsMargins(0, 0, 0, 0);
  DropdownSearchOptions options;
  options.dfTextStyle = ZrTextStyle{QColor::fromRgba(ZrPresetItem::kStyleText), TextSizeScale::Step::s14};
  options.popupMenuWidth = ZrPresetItem::kMenuWidth;
  // The arrow at the box's right edge leaves room for "すべて".
  DropdownDecoration decoration;
  decoration.contentPadding.setRight(0);
  options.dropdownSearchDecoration = decoration;
  // "All" comes first, then every style name. The stored filter value stays untranslated, and the
  // label callback translates it only for display.
  const QString all = QString::fromLatin1(PresetListSourceController::kAllStyles);
  std::vector<QString> filters{all};
  filters.insert(filters.end(), styleNameList().begin(), styleNameList().end());
  // The box opens on the controller's current filter, or on "All" without a controller.
  const QString shown = controller() ? controller()->styleFilter.value() : all;
  styleFilter_ = new DropdownSearch<QString>(
      instance_, DropdownSearchIcon(instance_.assets()), std::move(filters),
      ZrTextStyle{QColor::fromRgba(0xFFCCCCCC), TextSizeScale::Step::s14},
      [this](const QString& style) {
        // Items are the untranslated names: "All" is stored as "All" in
        // every language.
        if (PresetListSourceController* c = controller()) c->styleFilter.set(style);
      },
      shown, options, [this](const QString& item) { return zrTr(instance_.locale().value(), item); }, filterBox);
  filterLayout->addWidget(styleFilter_);
  titleRow->addWidget(filterBox);
  column->addLayout(titleRow);
  column->addSpacing(4);

  // Every list callback takes a filtered position; shownPositions_ turns it into a list-model
  // position.
  ZrReorderableListView::Settings settings;
  settings.itemBuilder = [this](int i) { return buildRow(i); };
  settings.onReorder = [this](int oldIndex, int newIndex) { onReorder(oldIndex, newIndex); };
  // A drag goes on while the list is drawn again: rows are told apart by
  // the preset they draw.
  settings.rowKey = [this](int i) -> qint64 {
    const PresetListSourceController* c = controller();
    const std::vector<ZrPresetListModel>* rows = c ? c->listModels.value() : nullptr;
    if (!rows || i < 0 || i >= static_cast<int>(shownPositions_.size())) return -1;
    const int p = shownPositions_[static_cast<std::size_t>(i)];
    return p >= 0 && p < static_cast<int>(rows->size()) ? (*rows)[static_cast<std::size_t>(p)].number : -1;
  };
  settings.onDragLost = [this] { instance_.singletons().get<zr::DialogSeam>().refuse(); };
  // The dragged row is drawn at its size, at the target's top-left, ignoring the last two
  // arguments.
  settings.proxyDecorator = [](QPainter& painter, const QPixmap& row, const QRectF& target, int, double) {
    painter.drawPixmap(target.topLeft(), row);
  };
  list_ = new ZrReorderableListView(instance_, std::move(settings), tab);
  list_->setObjectName(QStringLiteral("presetList"));
  // The list takes the keyboard only from a click or from code such as showTab and onFocusChanged.
  list_->setFocusPolicy(Qt::ClickFocus);
  // The filter sends the list's key events to getRawKeyboardOnKey.
  list_->installEventFilter(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: %1; width: %2px; margin: 0; border-radius: 3px; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 20px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(rgba(kScrollBarColour))
          .arg(kScrollBarThickness));
  // Created here, so the constructor can hand it to the controller once the list exists.
  scroll_ = std::make_unique<ListScroll>(*list_);
  column->addWidget(list_, 1);

  toolbar_ = buildToolbar();
  column->addWidget(toolbar_);
  return tab;
}

// Each button sits between two stretches, so the buttons spread evenly; pictures come from rebuild
// and tooltips from applyTexts.
QWidget* ZrPresetListWidget::buildToolbar() {
  auto* bar = new QWidget;
  bar->setFixedHeight(36);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 6, 0, 0);
  row->setSpacing(0);
  for (const ToolbarEntry& entry : kToolbar) {
    const QString key = QString::fromUtf16(entry.key);
    auto* button = new ToolbarIcon(bar);
    button->setObjectName(key);
    // The key is captured by value, so each button sends its own command string.
    connect(button, &QAbstractButton::clicked, this, [this, key] { onToolbar(key); });
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    toolbarButtons_.push_back(button);
  }
  return bar;
}

// Finds a button by its command key; nullptr when no button has it.
QAbstractButton* ZrPresetListWidget::toolbarButton(const QString& key) const {
  for (QAbstractButton* button : toolbarButtons_) {
    if (button->objectName() == key) return button;
  }
  return nullptr;
}

// Gives nullptr when the row at that position is one of buildRow's empty placeholders rather than
// a ZrPresetItem.
ZrPresetItem* ZrPresetListWidget::rowAt(int filteredPosition) const {
  return qobject_cast<ZrPresetItem*>(list_->row(filteredPosition));
}

// rebuild calls this as well, so the manage label always follows manageMode.
void ZrPresetListWidget::applyTexts() {
  const QString locale = instance_.locale().value();
  presetTabButton_->setLabel(zrTr(locale, u"Preset List"));
  irTabButton_->setLabel(zrTr(locale, u"IR(20)"));
  search_->setPlaceholderText(zrTr(locale, u"Search"));
  numberTitle_->setText(zrTr(locale, u"No."));
  nameTitle_->setText(zrTr(locale, u"Preset Name"));
  // The objectName is the translation key, so tooltips follow the language.
  for (QAbstractButton* button : toolbarButtons_) button->setToolTip(zrTr(locale, button->objectName()));
  const bool manage = controller() && controller()->manageMode.value();
  manageText_->setText(manage ? zrTr(locale, u"Complete") : zrTr(locale, u"Manage"));
}

// Any missing piece (controller, model, list models, or a position out of range) yields an empty
// placeholder widget instead of a row.
QWidget* ZrPresetListWidget::buildRow(int filteredPosition) {
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return new QWidget;
  if (filteredPosition < 0 || filteredPosition >= static_cast<int>(shownPositions_.size())) return new QWidget;
  const int p = shownPositions_[static_cast<std::size_t>(filteredPosition)];
  const std::vector<ZrPresetListModel>* rows = c->listModels.value();
  if (!rows || p < 0 || p >= static_cast<int>(rows->size())) return new QWidget;
  const ZrPresetListModel& row = (*rows)[static_cast<std::size_t>(p)];
  const int selected = c->selectedIndex.value();
  // Compares preset numbers, not positions, so the row drawn as selected is the one holding the
  // selected row's preset.
  const bool isSelected = selected >= 0 && selected < static_cast<int>(m->presetList.size()) &&
                          row.number == m->presetList[static_cast<std::size_t>(selected)].number;
  const bool inRows = std::find(selectedRows_.begin(), selectedRows_.end(), p) != selectedRows_.end();
  ZrPresetItem::Props props;
  props.index = p;
  props.number = getPresetNumberWithIndex(p);
  props.name = row.name;
  props.style = row.style;
  props.selected = isSelected;
  props.manageMode = c->manageMode.value();
  // With nothing ticked and manage mode off, the selected row shows as checked; otherwise only
  // ticked rows do, so entering manage mode with no ticks leaves every row unchecked.
  props.checked = (selectedRows_.empty() && !props.manageMode) ? isSelected : inRows;
  // While a question is open, the rows it acts on are the rows marked.
  if (!asked_.empty()) {
    props.checked = std::any_of(asked_.begin(), asked_.end(),
                                [&row](const ZrPresetPick& pick) { return pick.number == row.number; });
  }
  props.pick = ZrPresetPick{row.number};
  // The preset drawn, at the row it holds when the user chooses.
  props.onTap = [this, pick = props.pick](Qt::KeyboardModifiers modifiers) {
    if (const std::optional<int> at = rowOfPick(pick)) onRowTap(*at, modifiers);
  };
  // These callbacks can outlive the widget; without it the menu acts on the row's own preset
  // alone, and operations are dropped.
  QPointer<ZrPresetListWidget> self = this;
  props.menuPresets = [self, pick = props.pick] {
    return self ? self->menuPresetsOn(pick) : std::vector<ZrPresetPick>{pick};
  };
  props.onOperate = [self](PsOperate operation, const std::vector<ZrPresetPick>& presets) {
    if (self) self->onRowOperate(operation, presets);
  };
  return new ZrPresetItem(instance_, std::move(props));
}

// Recomputes which list-model positions pass the search and style filter, reloads that many rows,
// shows the toolbar only in manage mode, and sets each button's state and tint.
void ZrPresetListWidget::rebuild() {
  PresetListSourceController* c = controller();
  const bool manage = c && c->manageMode.value();
  shownPositions_ = c ? c->listModelsIndexesOfFilteredItems() : std::vector<int>{};
  list_->reload(static_cast<int>(shownPositions_.size()));
  toolbar_->setVisible(manage);
  manageIcon_->setVisible(!manage);
  applyTexts();
  const int count = static_cast<int>(selectedRows_.size());
  const bool copied = model() && model()->copyPresetIndex != -1;
  for (QAbstractButton* button : toolbarButtons_) {
    const QString key = button->objectName();
    // With 2 ticked rows, Import, Export and Delete are enabled while Rename, Copy and Paste are
    // not; Paste also needs a copied row, meaning copyPresetIndex is not -1.
    bool enabled = count > 0;
    if (key == QLatin1String("Rename") || key == QLatin1String("Copy")) enabled = count == 1;
    if (key == QLatin1String("Paste")) enabled = count == 1 && copied;
    button->setEnabled(enabled);
    // The icon is found by the button's key, with kImportIcon if no entry matches.
    const char* icon = kImportIcon;
    for (const ToolbarEntry& entry : kToolbar) {
      if (key == QString::fromUtf16(entry.key)) icon = entry.icon;
    }
    QRgb colour = enabled ? 0xFFCCCCCC : kGreyed;
    // Delete takes its own colour only while enabled; a disabled Delete is greyed like the rest.
    if (key == QLatin1String("Delete") && enabled) colour = kDeleteColour;
    const QPixmap picture = tintedIcon(instance_.assets(), QString::fromLatin1(icon), kToolbarIcon, QColor::fromRgba(colour));
    // Every entry of toolbarButtons_ was created as a ToolbarIcon in buildToolbar.
    static_cast<ToolbarIcon*>(button)->setPicture(picture);
  }
}

// Ticks are cleared before the mode flips, so rows ticked in one mode never carry into the other;
// the manageMode subscription then rebuilds.
void ZrPresetListWidget::toggleManage() {
  PresetListSourceController* c = controller();
  if (!c) return;
  selectedRows_.clear();
  c->manageMode.set(!c->manageMode.value());
}

// Toggles a row: a ticked row is unticked, any other is ticked.
void ZrPresetListWidget::tick(int listPosition) {
  const auto it = std::find(selectedRows_.begin(), selectedRows_.end(), listPosition);
  if (it != selectedRows_.end()) {
    selectedRows_.erase(it);
  } else {
    selectedRows_.push_back(listPosition);
  }
}

// p is a list-model position, resolved from the row's preset at click time.
void ZrPresetListWidget::onRowTap(int p, Qt::KeyboardModifiers modifiers) {
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  // The click's own modifiers are the keys held now, whatever the list
  // heard last.
  ctrlHeld_ = modifiers.testFlag(Qt::ControlModifier);
  shiftHeld_ = modifiers.testFlag(Qt::ShiftModifier);
  // In manage mode a click only toggles that row's tick and never changes the selection.
  if (c->manageMode.value()) {
    tick(p);
    rebuild();
    return;
  }
  // While the last switch is unanswered the click is dropped, and after kClickRetryMs input is
  // marked ready, so a later click goes through.
  if (!inputReady_) {
    stepTimerSet_ = true;
    stepTimer_ = instance_.timers().oneShot(kClickRetryMs, [this] { inputReady_ = true; });
    return;
  }
  list_->setFocus(Qt::MouseFocusReason);
  const int selected = c->selectedIndex.value();
  // Clicking the selected row only clears the ticks.
  if (p == selected) {
    selectedRows_.clear();
    rebuild();
    return;
  }
  // Ctrl ticks the selected row and the clicked one without switching: with row 4 selected,
  // Ctrl+click on 7 gives {4, 7}; a second Ctrl+click on 7 changes nothing, because addOnce adds
  // and never removes.
  if (ctrlHeld_) {
    addOnce(selectedRows_, selected);
    const std::size_t before = selectedRows_.size();
    addOnce(selectedRows_, p);
    if (selectedRows_.size() != before) rebuild();
    return;
  }
  // Shift ticks every shown row between the selected and clicked rows in filtered order: selected
  // at filtered 2 and clicked at filtered 5 ticks filtered 2 to 5, stored as list-model positions.
  // On the IR tab nothing is ticked.
  if (shiftHeld_) {
    if (tabController_ == 0) {
      const int from = c->getFilteredItemsForListModelsIndex(selected);
      const int to = c->getFilteredItemsForListModelsIndex(p);
      if (from < 0 || to < 0) {
        // The selected preset is filtered out: there is no range to tick.
        addOnce(selectedRows_, p);
      } else {
        for (int f = std::min(from, to); f <= std::max(from, to); ++f) {
          addOnce(selectedRows_, c->getListModelsIndexForFilteredItems(f));
        }
      }
    }
    rebuild();
    return;
  }
  // A plain click clears the ticks, blocks input until the switch resolves, and asks the
  // controller to select the row with true, unlike the false used when mirroring state.
  selectedRows_.clear();
  rebuild();
  inputReady_ = false;
  m->currentPresetIndex = p;
  c->updateSelectedIndex(p, true);
}

// Records the row position, not the preset, and rebuilds so Paste can be enabled.
void ZrPresetListWidget::copyFrom(int listPosition) {
  if (ZrModelPresetControl* m = model()) m->copyPresetIndex = listPosition;
  Toast::showToast(instance_, zrTr(instance_.locale().value(), u"Copy Success"), ToastMessageType::success);
  rebuild();
}

// If the row under the menu is ticked, the menu acts on every ticked preset; otherwise only on
// that row, so right-clicking an unticked row never touches the ticked ones.
std::vector<ZrPresetPick> ZrPresetListWidget::menuPresetsOn(ZrPresetPick row) const {
  const std::optional<int> at = rowOfPick(row);
  const bool ticked = at && std::find(selectedRows_.begin(), selectedRows_.end(), *at) != selectedRows_.end();
  return ticked ? picksAt(selectedRows_) : std::vector<ZrPresetPick>{row};
}

// Drops the ticks whose presets are listed, matching by number, and rebuilds only when something
// was removed.
void ZrPresetListWidget::untick(const std::vector<ZrPresetPick>& presets) {
  const std::size_t before = selectedRows_.size();
  std::erase_if(selectedRows_, [&](int p) {
    const ZrPresetPick ticked = model() ? model()->pickAt(p) : ZrPresetPick{};
    return std::any_of(presets.begin(), presets.end(), [&](ZrPresetPick pick) { return pick.number == ticked.number; });
  });
  if (selectedRows_.size() != before) rebuild();
}

// Resolves the row to its preset now, then widens it to the ticked set as the menu does.
void ZrPresetListWidget::onRowOperate(PsOperate operation, int p) {
  onRowOperate(operation, menuPresetsOn(model() ? model()->pickAt(p) : ZrPresetPick{}));
}

// Copy and Paste use only the first preset; an empty list does nothing.
void ZrPresetListWidget::onRowOperate(PsOperate operation, const std::vector<ZrPresetPick>& presets) {
  if (presets.empty()) return;
  switch (operation) {
    case PsOperate::ImportPreset:
      importPreset(presets);
      break;
    case PsOperate::ExportPreset:
      exportPresets(presets);
      break;
    case PsOperate::DeletePreset:
      deletePresets(presets);
      break;
    case PsOperate::copyPreset:
      if (const std::optional<int> at = rowOfPick(presets.front())) copyFrom(*at);
      break;
    case PsOperate::pastePreset:
      pastePerset(presets.front());
      break;
  }
}

// Does nothing without ticks. first is the earliest ticked entry in tick order, not the top row,
// and it is what Rename, Copy and Paste act on.
void ZrPresetListWidget::onToolbar(const QString& key) {
  ZrModelPresetControl* m = model();
  if (selectedRows_.empty() || !m) return;
  const int first = selectedRows_.front();
  // The ticked presets as drawn when the button is clicked.
  const std::vector<ZrPresetPick> ticked = picksAt(selectedRows_);
  if (key == QLatin1String("Import Preset")) importPreset(ticked);
  if (key == QLatin1String("Export Preset")) exportPresets(ticked);
  if (key == QLatin1String("Rename")) {
    QPointer<ZrPresetListWidget> self = this;
    renamePresetAt(instance_, m->pickAt(first), [self](const QString&) {
      if (self) self->rebuild();
    });
  }
  if (key == QLatin1String("Copy")) copyFrom(first);
  if (key == QLatin1String("Paste")) pastePerset(m->pickAt(first));
  if (key == QLatin1String("Delete")) deletePresets(ticked);
}

// When moving down, the list's target index still counts the dragged row in place: dragging
// filtered row 1 to newIndex 4 lands it at filtered row 3.
void ZrPresetListWidget::onReorder(int oldIndex, int newIndex) {
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  if (oldIndex < newIndex) --newIndex;
  const int to = c->getListModelsIndexForFilteredItems(newIndex);
  const int from = c->getListModelsIndexForFilteredItems(oldIndex);
  // Moves by preset, and only when both filtered positions map to list rows.
  if (to >= 0 && from >= 0) m->movePreset(to, m->pickAt(from));
  // The ticks are cleared because their positions no longer name the same presets, and the
  // selection goes back to the model's current index; the second rebuild draws both.
  rebuild();
  selectedRows_.clear();
  c->updateSelectedIndex(m->currentPresetIndex, false);
  rebuild();
}

// Cancels a pending step and clears its flag, so the next arrow press steps at once.
void ZrPresetListWidget::clearStepTimer() {
  stepTimer_.cancel();
  stepTimerSet_ = false;
}

void ZrPresetListWidget::onNotice(int64_t cmd) {
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  switch (cmd) {
    case ZrModelPresetControl::kPresetRename:
    case ZrModelPresetControl::kPresetList:
      // Refilled in place: the same list, every row built again.
      c->listModels.refresh();
      break;
    case ZrModelPresetControl::kMoveAddress:
      // A click behind the save question has already pointed the data model
      // at the clicked preset: following it would select that preset without
      // the device switching, and the question's answer would act on it.
      if (!c->switchPending()) c->updateSelectedIndex(m->currentPresetIndex, false);
      rebuild();
      break;
    // New preset data: the model may be a new object, so it is watched again and the list models
    // are re-pointed. An index outside 0 to kPresetCount-1 falls back to row 0, selected with
    // true.
    case ZrModelPresetControl::kPresetDataAddress: {
      watchList();
      c->listModels.set(&m->presetList);
      const int index = m->currentPresetIndex;
      if (index >= 0 && index < ZrModelPresetControl::kPresetCount) {
        c->updateSelectedIndex(index, false);
      } else {
        c->updateSelectedIndex(0, true);
      }
      // Keys and clicks are given back only after kReadyAfterPresetMs, not at once.
      readyTimer_ = instance_.timers().oneShot(kReadyAfterPresetMs, [this] {
        clearStepTimer();
        inputReady_ = true;
      });
      rebuild();
      break;
    }
    // IR and clone lists feed the IR tab, which is rebuilt along with the rows.
    case ZrModelPresetControl::kUserIRListAddress:
    case ZrModelPresetControl::kUserCloneListAddress:
      rebuildIrTab();
      rebuild();
      break;
    default:
      break;
  }
}

// Sets selectedIndex directly rather than through updateSelectedIndex, then re-points and
// refreshes the list models.
void ZrPresetListWidget::onSavePresetRefresh() {
  qInfo().noquote() << kRefreshText;
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  c->selectedIndex.set(m->currentPresetIndex);
  c->listModels.set(&m->presetList);
  c->listModels.refresh();
}

void ZrPresetListWidget::showTab(int index) {
  QWidget* leaving = tabs_->currentWidget();
  QWidget* focus = QApplication::focusWidget();
  // held is true only when the keyboard is inside the tab being left.
  const bool held = leaving != nullptr && focus != nullptr && leaving->isAncestorOf(focus);
  // Qt hides the tab it leaves before it moves the focus, and the hiding
  // would pass the keyboard along the tab chain to a value field of the
  // editor. The keyboard goes with the tab: to the shown tab's list.
  if (held) tabs_->setFocus(Qt::OtherFocusReason);
  tabs_->setCurrentIndex(index);
  // After the switch the keyboard goes to the preset list on tab 0, or to the IR tab.
  if (held) (index == 0 ? static_cast<QWidget*>(list_) : irTab_)->setFocus(Qt::OtherFocusReason);
}

// Acts only when focus leaves the list while an arrow is held or a switch is unanswered and the
// widget is visible. It takes the focus back, so the arrow's release and the next keys still reach
// the list.
void ZrPresetListWidget::onFocusChanged(QWidget* old, QWidget* now) {
  if (!old || !list_ || (old != list_ && !list_->isAncestorOf(old))) return;
  if (!(navHeld_ || !inputReady_) || !isVisible()) return;
  if (now && (now == list_ || list_->isAncestorOf(now))) return;
  // Typing in a field and answering a dialog keep their focus.
  if (qobject_cast<QLineEdit*>(now)) return;
  for (QWidget* w = now; w; w = w->parentWidget()) {
    // A route that is not the first one is treated as an open dialog, and it keeps the focus.
    if (auto* route = qobject_cast<zr::Route*>(w); route && !route->isFirst()) return;
  }
  list_->setFocus(Qt::OtherFocusReason);
}

// Only the list's key events are handled. Arrows and Ctrl+A are consumed so the list's own
// navigation and selection never run; other keys pass on after getRawKeyboardOnKey has seen them.
bool ZrPresetListWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    getRawKeyboardOnKey(key);
    // Arrows never move the focus or scroll by themselves.
    if (isArrow(key->key()) || key->matches(QKeySequence::SelectAll)) return true;
  }
  return QWidget::eventFilter(watched, event);
}
