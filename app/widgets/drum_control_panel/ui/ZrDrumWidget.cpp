/*
 * Builds the drum-machine bar: a footswitch box with a mode dropdown beside a drum box holding the
 * play, pattern, volume, tempo and sync controls. Each control writes a global setting through
 * write(). The controls are redrawn only by rebuild(), which reads them all from the
 * GlobalDataStruct singleton. rebuild runs after each text change, after most writes and on every
 * event-bus notice that isDrumRefreshCode accepts. applyTexts needs both boxes built, because it
 * sets their texts, rebuilds the footswitch dropdown and then calls rebuild.
 */
#include "widgets/drum_control_panel/ui/ZrDrumWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/common/ui/RoundedBox.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/TapBox.h"
#include "widgets/common/ui/TextLines.h"
#include "widgets/drum_control_panel/DrumPanelRules.h"
#include "widgets/drum_control_panel/DrumPatterns.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "zr_components_package/ui/zr_slider.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-scope helper.
static void initDrumPanelResources() { Q_INIT_RESOURCE(drum_control_panel); }

namespace {

using namespace drum_panel;

constexpr int kFootswitchMargin = 8;
constexpr int kFootswitchLabelInset = 5;
constexpr int kDropdownTop = 4;
constexpr int kDrumLeftMargin = 8;
constexpr int kDrumRightMargin = 5;
constexpr QSize kDrumLabelSize{58, 30};
constexpr QSize kPlaySize{30, 30};
constexpr QSize kPatternSize{120, 30};
constexpr int kPatternTextInset = 8;
constexpr int kPatternTextWidth = 100;
constexpr QSize kSliderSize{200, 20};
constexpr QSize kSyncSize{70, 30};
constexpr int kSyncMargin = 5;
constexpr QSize kSyncImageSize{22, 22};
constexpr qreal kCornerRadius = 2;
constexpr double kFootswitchLabelPixels = 16;
const char* const kVolumeKey = "ValToStr_021";

QColor colour(QRgb argb) { return QColor::fromRgba(argb); }

const GlobalDataStruct& globals(zr::Instance& instance) { return instance.singletons().get<GlobalDataStruct>(); }

// With no current preset the result is none, and drumTempo falls back to the drum BPM.
std::optional<int> presetTempo(zr::Instance& instance) {
  const ZrModelPresetControl& control = instance.singletons().get<ZrModelPresetControl>();
  if (!control.currentPreset) return std::nullopt;
  return control.currentPreset->scene.presetBpm;
}

// The footswitch modes, in the order of their device values.
const QStringList& footswitchModes() {
  // A mode's position is its device value: Stomp Mode is 0 and Preset Mode is 1.
  static const QStringList modes{QStringLiteral("Stomp Mode"), QStringLiteral("Preset Mode")};
  return modes;
}

}  // namespace

ZrDrumWidget::ZrDrumWidget(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  initDrumPanelResources();
  setObjectName(QStringLiteral("ZrDrumWidget"));
  setFixedHeight(kHeight);
  // The category menu, built once.
  for (const DrumCategory& category : drumCategories()) {
    // A category item has a width and children but no action of its own.
    CascadeMenuItem item{category.name, kCategoryWidth, {}, {}};
    for (const QString& name : category.patterns) {
      // Each pattern captures its name, and choosePattern turns the name back into the packed
      // indices.
      item.children.push_back({name, std::nullopt, [this, name] { choosePattern(name); }, {}});
    }
    categoryItems_.push_back(std::move(item));
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  buildFootswitchBox(row);
  row->addSpacing(kBoxGap);
  buildDrumBox(row);

  applyTexts();
  // followTextSettings replaces the whole subscription list, so the notice subscription must be
  // pushed after it or it would be dropped.
  subscriptions_ = followTextSettings(instance_, [this] { applyTexts(); });
  subscriptions_.push_back(instance_.eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& event) {
    if (isDrumRefreshCode(event.cmd)) rebuild();
  }));
}

ZrDrumWidget::~ZrDrumWidget() {
  // An open category menu is closed here, because its items capture this widget.
  if (categoryMenu_) categoryMenu_->closeAll();
}

void ZrDrumWidget::buildFootswitchBox(QHBoxLayout* row) {
  footswitchBox_ = new RoundedBox(colour(kBoxColour), kCornerRadius, this);
  footswitchBox_->setObjectName(QStringLiteral("footswitchBox"));
  footswitchBox_->setFixedSize(kFootswitchWidth, kHeight);
  auto* inner = new QHBoxLayout(footswitchBox_);
  inner->setContentsMargins(kFootswitchMargin, 0, kFootswitchMargin, 0);
  inner->setSpacing(0);
  footswitchLabel_ = new QLabel(footswitchBox_);
  footswitchLabel_->setAlignment(Qt::AlignCenter);
  footswitchLabel_->setContentsMargins(kFootswitchLabelInset, 0, 0, 0);
  setTextColour(*footswitchLabel_, colour(kTextColour));
  inner->addWidget(footswitchLabel_);
  inner->addSpacing(kFootswitchModeGap);
  row->addWidget(footswitchBox_, 0, Qt::AlignVCenter);
}

void ZrDrumWidget::buildFootswitchDropdown() {
  // The layout is the QHBoxLayout made in buildFootswitchBox; the static_cast depends on that.
  auto* inner = static_cast<QHBoxLayout*>(footswitchBox_->layout());
  if (footswitchMode_) {
    // The old dropdown is closed and released first, so a language change never leaves two fields
    // in the box.
    footswitchMode_->closeDropDownSearch();
    zr::releaseWidget(footswitchMode_);
  }
  const QString& locale = instance_.locale().value();
  QStringList shown;
  // The translated texts keep the device order, so a shown item's index is its mode value.
  for (const QString& mode : footswitchModes()) shown << zrTr(locale, mode);
  DropdownSearchOptions options;
  options.dfTextStyle = ZrTextStyle{colour(kAccent), TextSizeScale::Step::s14};
  options.maxHeight = kFootswitchPopupHeight;
  options.popupMenuWidth = footswitchPopupWidth(locale);
  // The field has what the label leaves of the box, without inner margins.
  DropdownDecoration decoration;
  decoration.contentPadding = QMargins();
  options.dropdownSearchDecoration = decoration;
  footswitchMode_ = new DropdownSearch<QString>(
      instance_, DropdownSearchIcon(instance_.assets()), std::vector<QString>(shown.begin(), shown.end()),
      ZrTextStyle{colour(kListedOptionColour), TextSizeScale::Step::s14},
      [this](const QString& option) { footswitchModeChosen(option); }, std::nullopt, options, {}, footswitchBox_);
  footswitchMode_->setObjectName(QStringLiteral("footswitchMode"));
  footswitchMode_->setContentsMargins(0, kDropdownTop, 0, 0);
  inner->addWidget(footswitchMode_, 1);
  // The label as wide as its text, and the box wide enough for every mode
  // beside it: no mode is cut while the app bar has room.
  const int label = kFootswitchLabelInset + footswitchLabel_->fontMetrics()
                                               .boundingRect(QRect(), Qt::AlignCenter, footswitchLabel_->text())
                                               .width();
  // The label's width is its measured text width plus the inset set on it.
  footswitchLabel_->setFixedWidth(label);
  int widestMode = 0;
  for (const QString& mode : shown) widestMode = std::max(widestMode, footswitchMode_->fontMetrics().horizontalAdvance(mode));
  // The box width is 2 * 8 margins + label + gap + widest mode + the dropdown button, and never
  // less than kFootswitchWidth.
  footswitchBox_->setFixedWidth(std::max(kFootswitchWidth, 2 * kFootswitchMargin + label + kFootswitchModeGap +
                                                               widestMode + DropdownSearchField::kButtonWidth));
}

void ZrDrumWidget::buildDrumBox(QHBoxLayout* row) {
  auto* box = new RoundedBox(colour(kBoxColour), kCornerRadius, this);
  box->setObjectName(QStringLiteral("drumBox"));
  box->setFixedHeight(kHeight);
  auto* inner = new QHBoxLayout(box);
  inner->setContentsMargins(kDrumLeftMargin, 0, kDrumRightMargin, 0);
  inner->setSpacing(0);

  inner->addSpacing(6);
  drumLabel_ = new QLabel(box);
  drumLabel_->setFixedSize(kDrumLabelSize);
  setTextColour(*drumLabel_, colour(kTextColour));
  inner->addWidget(drumLabel_, 0, Qt::AlignVCenter);

  inner->addSpacing(5);
  play_ = new TapBox(colour(kControlColour), kCornerRadius, [this] { togglePlay(); }, box);
  play_->setObjectName(QStringLiteral("drumPlay"));
  play_->setFixedSize(kPlaySize);
  auto* playLayout = new QHBoxLayout(play_);
  playLayout->setContentsMargins(0, 0, 0, 0);
  playImage_ = new QLabel(play_);
  playImage_->setAlignment(Qt::AlignCenter);
  playImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
  playLayout->addWidget(playImage_);
  inner->addWidget(play_, 0, Qt::AlignVCenter);

  inner->addSpacing(5);
  pattern_ = new TapBox(colour(kControlColour), kCornerRadius, [this] { togglePatternMenu(); }, box);
  pattern_->setObjectName(QStringLiteral("drumPattern"));
  pattern_->setFixedSize(kPatternSize);
  auto* patternLayout = new QHBoxLayout(pattern_);
  patternLayout->setContentsMargins(kPatternTextInset, 0, 0, 0);
  patternLayout->setSpacing(0);
  patternLabel_ = new QLabel(pattern_);
  // The label takes 100 - 8 = 92 pixels, so inset and text together fill kPatternTextWidth.
  patternLabel_->setFixedWidth(kPatternTextWidth - kPatternTextInset);
  patternLabel_->setTextFormat(Qt::PlainText);
  patternLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setTextColour(*patternLabel_, colour(kAccent));
  patternLayout->addWidget(patternLabel_);
  auto* arrow = new QLabel(pattern_);
  arrow->setPixmap(DropdownSearchIcon(instance_.assets()));
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  patternLayout->addWidget(arrow, 0, Qt::AlignVCenter);
  patternLayout->addStretch(1);
  inner->addWidget(pattern_, 0, Qt::AlignVCenter);

  inner->addSpacing(6);
  auto* sliders = new QVBoxLayout;
  sliders->setContentsMargins(0, 0, 0, 0);
  sliders->setSpacing(0);
  sliders->addStretch(1);
  ZrSliderSettings volume;
  volume.min = kMinVolume;
  volume.max = kMaxVolume;
  volume.title = QString();
  volume.codeing = QString::fromLatin1(kVolumeKey);
  volume.onChanged = [this](double value) { volumeChanged(value); };
  volume_ = new ZrSlider(instance_, volume, box);
  volume_->setObjectName(QStringLiteral("drumVolume"));
  volume_->setFixedSize(kSliderSize);
  sliders->addWidget(volume_, 0, Qt::AlignHCenter);
  // Tempo starts as a copy of the volume settings (the empty title and the key), then gets its own
  // range, start value and handler.
  ZrSliderSettings tempo = volume;
  tempo.min = kMinTempo;
  tempo.max = kMaxTempo;
  tempo.value = kMinTempo;
  tempo.onChanged = [this](double value) { tempoChanged(value); };
  tempo_ = new ZrSlider(instance_, tempo, box);
  tempo_->setObjectName(QStringLiteral("drumTempo"));
  tempo_->setFixedSize(kSliderSize);
  sliders->addWidget(tempo_, 0, Qt::AlignHCenter);
  sliders->addStretch(1);
  inner->addLayout(sliders);

  inner->addSpacing(5);
  sync_ = new TapBox(colour(kControlColour), kCornerRadius, [this] { toggleSync(); }, box);
  sync_->setObjectName(QStringLiteral("drumSync"));
  sync_->setFixedSize(kSyncSize);
  auto* syncLayout = new QHBoxLayout(sync_);
  syncLayout->setContentsMargins(kSyncMargin, 0, kSyncMargin, 0);
  syncLayout->setSpacing(0);
  syncLabel_ = new QLabel(sync_);
  syncLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setTextColour(*syncLabel_, colour(kTextColour));
  syncLayout->addWidget(syncLabel_);
  syncLayout->addStretch(1);
  syncImage_ = new QLabel(sync_);
  syncImage_->setFixedSize(kSyncImageSize);
  syncImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
  syncLayout->addWidget(syncImage_);
  inner->addWidget(sync_, 0, Qt::AlignVCenter);

  row->addWidget(box, 0, Qt::AlignVCenter);
}

void ZrDrumWidget::applyTexts() {
  const QString& locale = instance_.locale().value();
  footswitchLabel_->setFont(ZrTextStyle{colour(kTextColour), kFootswitchLabelPixels}.font(instance_));
  // A full-width colon is appended to the translated label.
  footswitchLabel_->setText(zrTr(locale, u"Footswitch ") + QStringLiteral("："));
  const QFont base = ZrTextStyle{colour(kTextColour), TextSizeScale::Step::s14}.font(instance_);
  drumLabel_->setFont(base);
  drumLabel_->setText(zrTr(locale, u"Drum"));
  patternLabel_->setFont(base);
  syncLabel_->setFont(base);
  syncLabel_->setText(zrTr(locale, u"Sync"));
  volume_->setTitle(zrTr(locale, u"Drum VOL"));
  tempo_->setTitle(zrTr(locale, u"Drum BPM"));
  // The popup's width and the options' texts follow the language.
  buildFootswitchDropdown();
  rebuild();
}

void ZrDrumWidget::rebuild() {
  const GlobalDataStruct& global = globals(instance_);
  const GlobalDataDrum& drum = global.globalDataDrum;
  if (footswitchMode_) {
    // group is the mode's device value; a value outside the shown modes leaves no selection.
    const int group = global.globalDataFS.group;
    const std::vector<QString>& shown = footswitchMode_->items();
    footswitchMode_->setSelectedItem(group >= 0 && group < static_cast<int>(shown.size())
                                         ? std::optional<QString>(shown[static_cast<std::size_t>(group)])
                                         : std::nullopt);
  }
  // drumState 1 shows the stop icon, and any other value shows play.
  playIcon_ = QString::fromLatin1(drum.drumState == 1 ? kStopIcon : kPlayIcon);
  playImage_->setPixmap(zr::assetPixmap(instance_.assets(), playIcon_, kPlaySize));
  const QString name = drumPatternText(drum);
  // The label shows one line cut to its width; the full name goes to the tooltip and to
  // accessibleName, which patternText returns.
  patternLabel_->setText(text_lines::oneLine(name, patternLabel_->fontMetrics(), patternLabel_->width()));
  patternLabel_->setToolTip(name);
  patternLabel_->setAccessibleName(name);
  volume_->setValue(drum.drumVol);
  tempo_->setValue(drumTempo(drum, global.globalDataFS, presetTempo(instance_)).shown);
  syncIcon_ = QString::fromLatin1(drum.drumSync == 1 ? kSyncOnIcon : kSyncOffIcon);
  syncImage_->setPixmap(zr::assetPixmap(instance_.assets(), syncIcon_, kSyncImageSize));
}

DropdownSearchField* ZrDrumWidget::footswitchDropdown() const { return footswitchMode_; }

QString ZrDrumWidget::patternText() const { return patternLabel_->accessibleName(); }

ZrCascadeMenu* ZrDrumWidget::categoryMenu() const {
  return categoryMenu_ && categoryMenu_->isOpen() ? categoryMenu_.data() : nullptr;
}

// Every write goes out as a {type, value} pair through setGlobalValueFromSoftware2.
void ZrDrumWidget::write(int type, int value) { GlobalDataStruct::setGlobalValueFromSoftware2(instance_, type, value); }

void ZrDrumWidget::togglePlay() {
  // The icon follows the device's answer, not the tap.
  write(kPlayType, toggled(globals(instance_).globalDataDrum.drumState));
  rebuild();
}

void ZrDrumWidget::toggleSync() {
  GlobalDataDrum& drum = instance_.singletons().get<GlobalDataStruct>().globalDataDrum;
  // The model's sync state is changed first, so rebuild and later tempo changes (through
  // drumTempo) already use it before the write goes out.
  const int state = toggled(drum.drumSync);
  drum.drumSync = state;
  rebuild();
  write(kSyncType, state);
}

void ZrDrumWidget::togglePatternMenu() {
  // A tap while the menu is open only closes it.
  if (ZrCascadeMenu* open = categoryMenu()) {
    open->closeAll();
    return;
  }
  CascadeMenuLook look;
  look.text = ZrTextStyle{colour(kTextColour), TextSizeScale::Step::s14};
  look.submenuMinSize = kSubmenuMinSize;
  look.submenuMaxSize = kSubmenuMaxSize;
  look.submenuDrop = kSubmenuDrop;
  // The pattern the device plays is marked.
  std::vector<CascadeMenuItem> items = categoryItems_;
  const GlobalDataDrum& drum = globals(instance_).globalDataDrum;
  // Out-of-range category or pattern values from the device leave nothing marked.
  if (drum.drumGenre >= 0 && drum.drumGenre < static_cast<int>(items.size())) {
    auto& patterns = items[static_cast<std::size_t>(drum.drumGenre)].children;
    if (drum.drumstyle >= 0 && drum.drumstyle < static_cast<int>(patterns.size())) {
      patterns[static_cast<std::size_t>(drum.drumstyle)].checked = true;
    }
  }
  // The menu opens anchored on the pattern box.
  categoryMenu_ = ZrCascadeMenu::open(instance_, *pattern_, std::move(items), look);
}

void ZrDrumWidget::choosePattern(const QString& name) {
  write(kPatternType, getIndexForElement(drumCategories(), name));
}

// For example, 57.9 is written as 57.
void ZrDrumWidget::volumeChanged(double value) { write(kVolumeType, truncatedValue(value)); }

void ZrDrumWidget::tempoChanged(double value) {
  const GlobalDataStruct& global = globals(instance_);
  // The write type is decided when the value changes: synced with the global tempo on,
  // kGlobalTempoType is written, otherwise kTempoType.
  const DrumTempo tempo = drumTempo(global.globalDataDrum, global.globalDataFS, presetTempo(instance_));
  write(tempo.writeType, truncatedValue(value));
}

void ZrDrumWidget::footswitchModeChosen(const QString& option) {
  const std::vector<QString>& shown = footswitchMode_->items();
  const auto chosen = std::find(shown.begin(), shown.end(), option);
  // The chosen text's position among the shown modes is its mode value; a text not found gives -1.
  const int index = chosen == shown.end() ? -1 : static_cast<int>(chosen - shown.begin());
  // rebuild puts the field back on the model's mode before the write, so the field changes only
  // once a notice reports the device's new mode.
  rebuild();
  if (index >= 0) write(kFootswitchModeType, index);
}
