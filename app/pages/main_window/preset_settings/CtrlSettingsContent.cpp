/*
 * Builds the CTRL settings page: a caption per switch on the left and, on the right, a wrapping
 * flow of module tiles for the selected switch. build takes the tiles ctrlTiles derives from the
 * preset's ctrl data, slot list and selected switch, loads each tile's picture into a 50 x 70
 * place, and wires each tile's tick to setCtrlOnOff for that switch and slot. A caption tap goes
 * through selectSwitch, which stores the index and redraws, so the next build marks that caption
 * and shows its tiles. tiles() finds the tiles again under area_, which each build replaces.
 */
#include "pages/main_window/preset_settings/CtrlSettingsContent.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/CheckBoxPainter.h"
#include "widgets/common/ui/TextLines.h"

using namespace preset_settings;

namespace {

// The place a picture is scaled into, keeping its aspect ratio, and the size of the frame drawn
// when no picture loads.
constexpr QSize kPictureSize(50, 70);
// Grey for an unticked box and for the frame of an off module that has no picture.
constexpr QRgb kUnticked = 0xFF666666;

// The tiles, left to right, wrapping onto new lines as the width allows.
class TileFlow final : public QWidget {
 public:
  // The flow becomes each tile's parent, so it owns and deletes them; they are placed only in
  // resizeEvent.
  explicit TileFlow(std::vector<QWidget*> tiles) : tiles_(std::move(tiles)) {
    for (QWidget* tile : tiles_) tile->setParent(this);
  }

 protected:
  // Places the tiles on every resize, wrapping when the next tile would pass the right edge.
  // Example: at width 200, tiles go to x 0 and 96; a third at 192 would end at 258, so it goes to
  // x 0, y 102 (86 + 16).
  void resizeEvent(QResizeEvent*) override {
    int x = 0;
    int y = 0;
    for (QWidget* tile : tiles_) {
      // The x > 0 test keeps at least one tile on each line, even if the flow is narrower than a
      // tile.
      if (x > 0 && x + CtrlSettingsContent::kTileWidth > width()) {
        x = 0;
        y += CtrlSettingsContent::kTileHeight + CtrlSettingsContent::kTileGapY;
      }
      tile->setGeometry(x, y, CtrlSettingsContent::kTileWidth, CtrlSettingsContent::kTileHeight);
      x += CtrlSettingsContent::kTileWidth + CtrlSettingsContent::kTileGapX;
    }
  }

 private:
  std::vector<QWidget*> tiles_;
};

// A switch's caption in the list: a label, so that it is measured as every
// label is, on the selected switch's fill.
class Caption final : public QLabel {
 public:
  Caption(const QString& text, bool selected, std::function<void()> onTap)
      : QLabel(text), selected_(selected), onTap_(std::move(onTap)) {
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    setContentsMargins(kPadding, 0, kPadding, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // White on the selected fill too: the theme's text colour reads at only
    // 3.3:1 there.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    // Ten pixels taller than the font's line, with the text centred vertically in it.
    setFixedHeight(fontMetrics().height() + 10);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // Only the selected caption paints its rounded fill, under the label's own text.
    if (selected_) {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(CtrlSettingsContent::kSelectedFill));
      painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    QLabel::paintEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release of any mouse button inside the caption taps it; one dragged out and released
    // outside does nothing.
    if (rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  static constexpr int kPadding = 4;
  bool selected_;
  std::function<void()> onTap_;
};

}  // namespace

CtrlTileWidget::CtrlTileWidget(preset_settings::CtrlTile tile, QPixmap picture, std::function<void(bool)> onToggled,
                   QWidget* parent)
    : QWidget(parent), tile_(std::move(tile)), picture_(std::move(picture)), onToggled_(std::move(onToggled)) {
  setFixedSize(CtrlSettingsContent::kTileWidth, CtrlSettingsContent::kTileHeight);
  setToolTip(tile_.entry.name);
}

QRect CtrlTileWidget::boxRect() const { return QRect(0, 0, kBoxSide, kBoxSide); }

QRect CtrlTileWidget::pictureRect() const {
  // Without a picture the whole 50 x 70 place is used; with one, its device-independent size, so a
  // high-DPI pixmap takes its logical size. Both sit against the bottom right corner.
  const QSize size = picture_.isNull() ? kPictureSize : picture_.deviceIndependentSize().toSize();
  return {width() - size.width(), height() - size.height(), size.width(), size.height()};
}

void CtrlTileWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect picture = pictureRect();
  if (!picture_.isNull()) {
    painter.drawPixmap(picture, picture_);
  } else {
    // Without its picture the module still shows by name.
    painter.setPen(QPen(QColor::fromRgba(tile_.on ? kAccentColour : kUnticked), 1));
    painter.drawRoundedRect(QRectF(picture).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(Qt::white);
    // The name is wrapped to as many lines as fit: the place's height divided by the line spacing.
    painter.drawText(picture, Qt::AlignCenter,
                     text_lines::lines(tile_.entry.name, painter.font(), picture.width(),
                                       picture.height() / painter.fontMetrics().lineSpacing(), this)
                         .join(QLatin1Char('\n')));
  }
  const QColor accent = QColor::fromRgba(kAccentColour);
  // The box is ticked and accent-bordered when the switch is assigned to this module,
  // grey-bordered otherwise.
  paintCheckBox(painter, QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5), tile_.assigned,
                tile_.assigned ? accent : QColor::fromRgba(kUnticked), accent);
}

void CtrlTileWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Reports the opposite tick and leaves tile_ as it is; the tile shows the new state only when
  // built again.
  if (event->button() == Qt::LeftButton && boxRect().contains(event->position().toPoint())) {
    onToggled_(!tile_.assigned);
  }
}

void CtrlSettingsContent::selectSwitch(int index) {
  // An index outside the switches leaves the selection and the page unchanged.
  if (index < 0 || index >= kCtrlSwitches) return;
  selected_ = index;
  redraw();
}

std::vector<CtrlTileWidget*> CtrlSettingsContent::tiles() const {
  std::vector<CtrlTileWidget*> found;
  // Empty before the first build.
  if (area_ != nullptr) {
    for (CtrlTileWidget* tile : area_->findChildren<CtrlTileWidget*>()) found.push_back(tile);
  }
  return found;
}

QWidget* CtrlSettingsContent::build(const ZrModelPreset& preset) {
  const int S = slotCount();
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  auto* list = new BorderedBox(QMargins(10, 10, 10, 10), 0);
  // The designed width is the least: a longer caption (the Japanese
  // "Preset CTRL") widens the list instead of being cut, in whatever font
  // the window gives it.
  list->setMinimumWidth(kListWidth);
  // Fixed width policy: the list keeps its size hint, which is at least kListWidth.
  list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* captions = new QVBoxLayout(list);
  captions->setContentsMargins(list->contentsMargins());
  captions->setSpacing(4);
  const QStringList keys{QStringLiteral("CTRL 1"), QStringLiteral("CTRL 2"), QStringLiteral("CTRL 3"),
                         QStringLiteral("CTRL 4"), QStringLiteral("Preset CTRL")};
  for (int c = 0; c < keys.size(); ++c) {
    // Each caption captures its own switch index and is marked when it is the selected one.
    auto* caption = new Caption(text(keys[c]), c == selected_, [this, c] { selectSwitch(c); });
    caption->setObjectName(QStringLiteral("ctrlCaption%1").arg(c));
    captions->addWidget(caption);
  }
  captions->addStretch(1);
  row->addWidget(list, 0);

  const bool ready = catalogue().isCatalogueReady();
  if (!ready) {
    // Logs kNotLoaded once per slot; the tiles then carry fixed names for every module.
    for (int p = 0; p < S; ++p) qInfo().noquote() << kNotLoaded;
  }
  const ModuleNamer names = ready ? catalogueNames(catalogue()) : fixedNames(ZrModelManagerCenter::kModuleCount);
  std::vector<QWidget*> tiles;
  // The switch is captured at build time, so a tick always goes to the switch the tiles were built
  // for.
  const int c = selected_;
  for (const preset_settings::CtrlTile& tile : ctrlTiles(preset.ctrl, preset.slot, S, c, names)) {
    const int slot = tile.entry.slot;
    QPixmap picture = zr::assetPixmap(instance_.assets(), tile.image, kPictureSize, Qt::KeepAspectRatio);
    tiles.push_back(new CtrlTileWidget(tile, std::move(picture), [this, c, slot](bool ticked) {
      // 1 assigns the switch to the module's slot, 0 clears it.
      presets().setCtrlOnOff(c, slot, ticked ? 1 : 0);
    }));
  }
  auto* area = new BorderedBox(QMargins(10, 10, 10, 10), 4);
  auto* areaLayout = new QVBoxLayout(area);
  areaLayout->setContentsMargins(area->contentsMargins());
  areaLayout->addWidget(new TileFlow(std::move(tiles)), 1);
  // Kept so tiles() searches only this build's area.
  area_ = area;
  row->addWidget(area, 1);
  return page;
}
