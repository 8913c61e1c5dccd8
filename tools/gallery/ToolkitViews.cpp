// The toolkit's lists, dropdown, context menu and switches on an empty
// page, each as the windows use it, caught in the state its name says.

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <vector>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"
#include "common/style/zr_functions.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "widgets/common/ui/RoundedBox.h"
#include "widgets/common/ui/list_checkBox.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "widgets/ui/draggableButton.h"
#include "widgets/ui/toggle_button.h"
#include "zr_components_package/ui/switch_button.h"

namespace {

// Colours shared by every page here: label text, panels, dropdown field boxes and the drag strip.
const QColor kText = QColor::fromRgba(0xFFCCCCCC);
const QColor kPanel = QColor::fromRgba(0xFF212225);
const QColor kField = QColor::fromRgba(0xFF2B2C2E);
const QColor kStrip = QColor::fromRgba(0xFF1A1A1A);

// A rounded box of one colour, as the pages group their controls.
using Box = RoundedBox;

// Returns the content of route 0, the empty page; each view parents its panels to it. The locale
// is set before the page is shown, so labels and translations built afterwards use it.
QWidget* page(GalleryStage& stage, const char* locale = "en_US") {
  // The display's pointer starts in the middle of the screen, where it would
  // light up whatever row lies under it: it waits outside the window instead.
  QCursor::setPos(GalleryStage::kWidth + 100, GalleryStage::kHeight + 100);
  stage.instance().locale().set(QString::fromLatin1(locale));
  stage.showEmptyPage();
  return zr::Navigator::of(stage.instance()).routeAt(0)->content();
}

QLabel* label(GalleryStage& stage, const QString& text, double pixels, QWidget* parent) {
  auto* out = new QLabel(text, parent);
  // The font depends on the locale set by page(), so a label must be built after page() is called.
  out->setFont(sourceFont(stage.instance().locale().value(), pixels));
  QPalette palette = out->palette();
  palette.setColor(QPalette::WindowText, kText);
  out->setPalette(palette);
  return out;
}

// The event's global point is taken from the widget's own mapping, the changing button is none for
// moves and left otherwise, and `buttons` carries the held state; sendEvent delivers it before
// returning.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// --- pick list -------------------------------------------------------------

void pickList(GalleryStage& stage, bool ticked) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  // Every row starts ticked or every row starts unticked; the rows sit at y 60 + i * 52, which is
  // 60, 112, 164 and 216.
  panel->setGeometry(480, 200, 440, 300);
  label(stage, tr(stage, u"Select Location"), 16, panel)->setGeometry(24, 16, 400, 28);
  const QStringList files{QStringLiteral("Studio 4x12 V30.wav"), QStringLiteral("Open Back 2x12 Blue.wav"),
                          QStringLiteral("Bright Room 1x12.wav"), QStringLiteral("Vintage Greenback Close Mic.wav")};
  for (int i = 0; i < files.size(); ++i) {
    auto* row = new List_checkBox(stage.instance(), ticked, [](bool) {}, files[i], 300, panel);
    row->move(24, 60 + i * 52);
  }
  panel->show();
  stage.run(16);
}

// --- drag boxes --------------------------------------------------------------

// A round handle with the band's number, as the EQ graph shows one.
class Handle final : public QWidget {
 public:
  // A 20 by 20 circle drawn inset by 1, so its 1.5 pen stays inside the widget; the shown number
  // is band + 1.
  Handle(int band, QWidget* parent = nullptr) : QWidget(parent), band_(band) { setFixedSize(20, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor::fromRgba(0xFFF4B755));
    painter.drawEllipse(QRectF(1, 1, 18, 18));
    painter.setPen(QColor::fromRgba(0xFF232426));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(band_));
  }

 private:
  int band_;
};

void dragBoxAtEdge(GalleryStage& stage) {
  QWidget* home = page(stage);
  auto* strip = new Box(kStrip, 2, home);
  strip->setGeometry(397, 266, 605, 208);
  // Each position is a unique_ptr, so a box's reference to *positions->back() stays valid while
  // the vector reallocates on later push_backs; the stage keeps the vector alive past this
  // function.
  auto positions = std::make_shared<std::vector<std::unique_ptr<zr::Observable<QPointF>>>>();
  stage.keep(positions);
  const QPointF starts[] = {{120, 90}, {250, 60}, {360, 130}, {480, 100}};
  std::vector<DragMoveBox*> boxes;
  for (int band = 0; band < 4; ++band) {
    positions->push_back(std::make_unique<zr::Observable<QPointF>>(starts[band]));
    boxes.push_back(new DragMoveBox(new Handle(band + 1), *positions->back(), band, {}, {}, strip));
  }
  strip->show();
  stage.run(16);
  // Band 4 dragged far past the right edge: it stays at the edge.
  DragMoveBox* dragged = boxes.back();
  const QPoint grip(10, 10);
  // Pressed at (10, 10), then moved eight times by (40, -4) each, ending (320, -32) from the grip;
  // band 4 starts at x 480 in a 605-wide strip, so 480 + 320 = 800 lies well beyond the strip's
  // edge.
  sendMouse(dragged, QEvent::MouseButtonPress, grip, Qt::LeftButton);
  for (int step = 1; step <= 8; ++step) sendMouse(dragged, QEvent::MouseMove, grip + QPoint(step * 40, -step * 4), Qt::LeftButton);
  stage.run(16);
}

// --- reorderable list ----------------------------------------------------------

const QStringList kPresetNames{"Clean Sparkle", "Crunch Rhythm", "Blues Lead", "Metal Chug", "Ambient Swell",
                               "Funk Wah",      "Jazz Warm",     "Fusion Solo", "Country Twang", "Acoustic Sim",
                               "Shoegaze Wall", "Tape Echo",     "Octave Fuzz", "Surf Spring",   "Doom Drone"};

QWidget* presetRow(GalleryStage& stage, int index) {
  // Even and odd rows alternate between two colours.
  auto* row = new Box(index % 2 == 0 ? QColor::fromRgba(0xFF1A1A1A) : QColor::fromRgba(0xFF161617), 2, nullptr);
  // The number is the row's group of four, zero-padded to two digits, then a letter from its place
  // in the group; index 5 gives "02-B".
  const QString number = QStringLiteral("%1-%2").arg(index / 4 + 1, 2, 10, QLatin1Char('0')).arg(QChar(u'A' + index % 4));
  label(stage, number, 12, row)->setGeometry(12, 0, 50, 34);
  // Names repeat every 15 rows, so index 15 shows "Clean Sparkle" again.
  label(stage, kPresetNames[index % kPresetNames.size()], 14, row)->setGeometry(70, 0, 180, 34);
  return row;
}

ZrReorderableListView* presetList(GalleryStage& stage) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(540, 120, 320, 500);
  label(stage, tr(stage, u"Preset List"), 16, panel)->setGeometry(20, 12, 280, 28);
  ZrReorderableListView::Settings settings;
  settings.itemCount = 40;
  // The builder captures the stage by reference, so the list must not build rows after the stage
  // is gone; 40 rows are asked for in a 440-high view.
  settings.itemBuilder = [&stage](int index) { return presetRow(stage, index); };
  settings.dragStart = ZrReorderableListView::DragStart::handle;
  auto* list = new ZrReorderableListView(stage.instance(), settings, panel);
  list->setGeometry(10, 50, 300, 440);
  panel->show();
  stage.run(16);
  return list;
}

void reorderDragging(GalleryStage& stage) {
  ZrReorderableListView* list = presetList(stage);
  // The handle of row 2, the third row.
  QWidget* handle = list->dragHandle(2);
  // The handle keeps the pointer while its row is out of sight: the moves
  // go to it at the pointer's own places.
  const QPoint start = handle->mapTo(handle->window(), QPoint(12, 12));
  sendMouse(handle, QEvent::MouseButtonPress, handle->mapFrom(handle->window(), start), Qt::LeftButton);
  for (int step = 1; step <= 6; ++step) {
    sendMouse(handle, QEvent::MouseMove, handle->mapFrom(handle->window(), start + QPoint(0, step * 17)), Qt::LeftButton);
  }
  stage.run(300);
}

// --- dropdown -------------------------------------------------------------------

using TextDropdown = DropdownSearch<QString>;

// A settings row: the title right-aligned in 120, a gap, the dropdown in a
// field box.
TextDropdown* settingsRow(GalleryStage& stage, QWidget* parent, QPoint at, QStringView title, const QStringList& keys,
                          int shown, DropdownSearchOptions options = {}, int fieldWidth = 150) {
  // The caption is 120 wide and the field box begins at at.x + 130, leaving a gap of 10. Keys are
  // translated for the current locale; `shown` is either -1 for no selection or an index into
  // `keys`.
  auto* caption = label(stage, tr(stage, title), 14, parent);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  caption->setGeometry(at.x(), at.y(), 120, 30);
  auto* field = new Box(kField, 2, parent);
  field->setGeometry(at.x() + 130, at.y(), fieldWidth, 30);
  std::vector<QString> items;
  for (const QString& key : keys) items.push_back(zrTr(stage.instance().locale().value(), key));
  options.dfTextStyle = ZrTextStyle{kText, 14.0};
  // A caller's maxHeight is kept; when it tests false it becomes 150.
  if (!options.maxHeight) options.maxHeight = 150;
  auto* dropdown = new TextDropdown(stage.instance(), DropdownSearchIcon(stage.instance().assets()), items,
                                    ZrTextStyle{QColor::fromRgba(0xFFCECECE), 13.0}, [](const QString&) {},
                                    shown >= 0 ? std::optional<QString>(items[static_cast<std::size_t>(shown)]) : std::nullopt,
                                    options, {}, field);
  // The dropdown fills its field box, which draws the background behind it.
  dropdown->setGeometry(field->rect());
  return dropdown;
}

// Holds the form's three dropdowns, so a view can open one of them after the form has been built.
struct DropdownForm {
  TextDropdown* inputMode;
  TextDropdown* brightness;
  TextDropdown* displayTime;
};

DropdownForm dropdownForm(GalleryStage& stage, QWidget* home) {
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(420, 160, 560, 240);
  label(stage, tr(stage, u"Global Settings"), 16, panel)->setGeometry(24, 16, 400, 28);
  DropdownForm form;
  // Rows sit 48 apart at y 64, 112 and 160, starting on "E.GT", "Internal" and "30 Min" before
  // translation.
  form.inputMode = settingsRow(stage, panel, {24, 64}, u"Input Mode", {"A.GT", "E.GT", "Line"}, 1);
  form.brightness = settingsRow(stage, panel, {24, 112}, u"Clock Source", {"Internal", "External"}, 0);
  form.displayTime = settingsRow(stage, panel, {24, 160}, u"Display Time", {"Always On", "5 Min", "30 Min"}, 2);
  panel->show();
  return form;
}

void dropdown(GalleryStage& stage) {
  dropdownForm(stage, page(stage));
  stage.run(16);
}

void dropdownHover(GalleryStage& stage) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(520, 250, 360, 120);
  DropdownSearchOptions options;
  // The arrow button is hidden at rest; 140 is the width of the menu.
  options.hideDropDownButton = true;
  options.popupMenuWidth = 140;
  TextDropdown* style = settingsRow(stage, panel, {24, 44}, u"Style", styleNameList(), 1, options, 120);
  panel->show();
  stage.run(16);
  // The pointer over the first field's arrow: the arrow shows, lit.
  const QPoint at = style->dropDownButtonRect().center();
  // An enter event is sent first so the field counts as hovered, then a move that puts the pointer
  // on the arrow's centre.
  QEnterEvent enter(at, style->mapTo(style->window(), at), style->mapToGlobal(at));
  QApplication::sendEvent(style, &enter);
  sendMouse(style, QEvent::MouseMove, at, Qt::NoButton);
  stage.run(16);
}

void dropdownOpen(GalleryStage& stage) {
  const DropdownForm form = dropdownForm(stage, page(stage));
  stage.run(16);
  // Opened only after the form has been laid out; 400 lets the menu appear.
  form.displayTime->openMenu();
  stage.run(400);
}

void dropdownLong(GalleryStage& stage) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(420, 160, 560, 120);
  QStringList numbers;
  for (int index = 0; index < 40; ++index) {
    // The same numbering as the preset rows, 01-A to 10-D; shown 5 starts on "02-B".
    numbers << QStringLiteral("%1-%2").arg(index / 4 + 1, 2, 10, QLatin1Char('0')).arg(QChar(u'A' + index % 4));
  }
  TextDropdown* preset = settingsRow(stage, panel, {24, 44}, u"Preset Num", numbers, 5);
  panel->show();
  stage.run(16);
  preset->openMenu();
  stage.run(400);
}

void dropdownEmpty(GalleryStage& stage, const char* locale) {
  QWidget* home = page(stage, locale);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(420, 160, 560, 120);
  // No keys and shown -1, so the dropdown opens with no selection and no items, once for each of
  // the three locales.
  TextDropdown* empty = settingsRow(stage, panel, {24, 44}, u"Style", {}, -1);
  panel->show();
  stage.run(16);
  empty->openMenu();
  stage.run(400);
}

void dropdownRightEdge(GalleryStage& stage) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  // The panel sits near the page's right side and the 180-wide menu is wider than the 110 field,
  // so the menu has to be placed against that side.
  panel->setGeometry(1120, 160, 270, 120);
  DropdownSearchOptions options;
  options.popupMenuWidth = 180;
  TextDropdown* category = settingsRow(stage, panel, {0, 44}, u"Module", {"AMP", "CAB", "DRV", "MOD", "DLY", "RVB"},
                                       0, options, 110);
  panel->show();
  stage.run(16);
  category->openMenu();
  stage.run(400);
}

// --- context menu ---------------------------------------------------------------

// An entry as the preset list's menu draws one: icon, then text, on 0xFF333333.
class MenuEntry final : public QWidget {
 public:
  MenuEntry(GalleryStage& stage, const QString& text, QPixmap icon)
      : text_(text), icon_(std::move(icon)), font_(sourceFont(stage.instance().locale().value(), 14)) {
    // Fixed at 32 high; the size hint's 140 matches the menu width given to showContextMenu.
    setFixedHeight(32);
  }
  QSize sizeHint() const override { return {140, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFF333333));
    // Without an icon the text still starts at x 38, so entries with and without icons line up.
    if (!icon_.isNull()) painter.drawPixmap(QRect(10, 6, 20, 20), icon_);
    painter.setFont(font_);
    painter.setPen(kText);
    painter.drawText(rect().adjusted(38, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
  }

 private:
  QString text_;
  QPixmap icon_;
  QFont font_;
};

void contextMenu(GalleryStage& stage, const char* locale, QPoint at) {
  QWidget* home = page(stage, locale);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(20, 20, 320, 700);
  // 18 rows 38 apart: the last starts at 10 + 17 * 38 = 656 and ends at 690, inside the 700-high
  // panel.
  for (int index = 0; index < 18; ++index) {
    QWidget* row = presetRow(stage, index);
    row->setParent(panel);
    row->setGeometry(10, 10 + index * 38, 300, 34);
  }
  panel->show();
  stage.run(16);
  // Loaded once and captured by value in the builder; the builder makes new entries on each call
  // and puts the trash icon only on the last, Delete.
  const QPixmap trash = zr::assetPixmap(stage.instance().assets(), QStringLiteral("assets/image/common/dropdown_icon_delete.png"), {20, 20});
  // `at` is in window coordinates and mapped to the screen here; the right- and bottom-edge views
  // pass points close to the window's edges.
  showContextMenu(stage.instance(), stage.window().mapToGlobal(at),
                  [&stage, trash] {
                    QList<QWidget*> entries;
                    for (QStringView key : {u"Import", u"Export", u"Rename", u"Copy", u"Paste"}) {
                      entries << new MenuEntry(stage, zrTr(stage.instance().locale().value(), key), {});
                    }
                    entries << new MenuEntry(stage, zrTr(stage.instance().locale().value(), u"Delete"), trash);
                    return entries;
                  },
                  140);
  stage.run(200);
}

// --- switches and tabs ------------------------------------------------------------

void switches(GalleryStage& stage, SwitchButton::Shown state) {
  QWidget* home = page(stage);
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(560, 250, 280, 200);
  const QString off = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
  const char* names[] = {"Bright", "Boost", "Tight"};
  const char* modules[] = {"drv", "amp", "dly"};
  std::vector<SwitchButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    // The on picture is chosen by module, e.g. "edit_btn_para_on_drv.png" for the first switch.
    const QString on = QStringLiteral("assets/image/Switch/edit_btn_para_on_%1.png").arg(QLatin1String(modules[i]));
    // Pressed: the switches are on and the middle one is held, showing the
    // pressed picture in place of its colour.
    auto* button = new SwitchButton(stage.instance(), QString::fromLatin1(names[i]), state != SwitchButton::Shown::off,
                                    off, on, off, [](bool) {}, panel);
    button->setGeometry(QRect(QPoint(40, 40 + i * 44), button->sizeHint()));
    buttons.push_back(button);
  }
  panel->show();
  stage.run(16);
  // Only a press is sent, with no release, so the middle switch is still held when the view is
  // taken.
  if (state == SwitchButton::Shown::pressed) sendMouse(buttons[1], QEvent::MouseButtonPress, buttons[1]->switchRect().center(), Qt::LeftButton);
  stage.run(16);
}

void toggles(GalleryStage& stage) {
  QWidget* home = page(stage);
  // The controller is registered before the toggle buttons are built and found again afterwards.
  stage.instance().controllers().lazyPut<ListSelectedController>();
  auto* panel = new Box(kPanel, 5, home);
  panel->setGeometry(540, 250, 320, 120);
  auto* presets = new ZrToggleButton(stage.instance(), 0, tr(stage, u"Preset List"), panel);
  auto* irs = new ZrToggleButton(stage.instance(), 1, tr(stage, u"IR(20)"), panel);
  // Set to 1, the index given to the IR button, after both buttons exist.
  stage.instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
  presets->setGeometry(QRect(QPoint(60, 40), presets->sizeHint()));
  // The second button starts 80 past the first one's right edge; both take their size hints.
  irs->setGeometry(QRect(QPoint(presets->geometry().right() + 80, 40), irs->sizeHint()));
  panel->show();
  stage.run(16);
}

}  // namespace

// Every view here is a name paired with its step; the locale, state and point variants bind their
// arguments in lambdas.
std::vector<GalleryView> toolkitViews() {
  return {
      {"toolkit-checkbox-on", false, "", [](GalleryStage& stage) { pickList(stage, true); }},
      {"toolkit-checkbox-off", false, "", [](GalleryStage& stage) { pickList(stage, false); }},
      {"toolkit-dragbox-edge", false, "", dragBoxAtEdge},
      {"toolkit-reorder", false, "", [](GalleryStage& stage) { presetList(stage); }},
      {"toolkit-reorder-dragging", false, "", reorderDragging},
      {"toolkit-dropdown", false, "", dropdown},
      {"toolkit-dropdown-hover", false, "", dropdownHover},
      {"toolkit-dropdown-open", false, "", dropdownOpen},
      {"toolkit-dropdown-long", false, "", dropdownLong},
      {"toolkit-dropdown-empty", false, "", [](GalleryStage& stage) { dropdownEmpty(stage, "en_US"); }},
      {"toolkit-dropdown-empty-zh", false, "", [](GalleryStage& stage) { dropdownEmpty(stage, "zh_CN"); }},
      {"toolkit-dropdown-empty-ja", false, "", [](GalleryStage& stage) { dropdownEmpty(stage, "ja_JP"); }},
      {"toolkit-dropdown-right-edge", false, "", dropdownRightEdge},
      {"toolkit-menu", false, "", [](GalleryStage& stage) { contextMenu(stage, "en_US", {200, 150}); }},
      {"toolkit-menu-zh", false, "", [](GalleryStage& stage) { contextMenu(stage, "zh_CN", {200, 150}); }},
      {"toolkit-menu-ja", false, "", [](GalleryStage& stage) { contextMenu(stage, "ja_JP", {200, 150}); }},
      {"toolkit-menu-right-edge", false, "", [](GalleryStage& stage) { contextMenu(stage, "en_US", {1380, 200}); }},
      {"toolkit-menu-bottom-edge", false, "", [](GalleryStage& stage) { contextMenu(stage, "en_US", {200, 720}); }},
      {"toolkit-switch-off", false, "", [](GalleryStage& stage) { switches(stage, SwitchButton::Shown::off); }},
      {"toolkit-switch-on", false, "", [](GalleryStage& stage) { switches(stage, SwitchButton::Shown::on); }},
      {"toolkit-switch-pressed", false, "", [](GalleryStage& stage) { switches(stage, SwitchButton::Shown::pressed); }},
      {"toolkit-toggles", false, "", toggles},
  };
}
