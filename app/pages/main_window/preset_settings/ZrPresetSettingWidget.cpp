/*
 * Builds the main window's preset strip and keeps it in step with the preset model. The
 * constructor lays out the settings button on the left, then a framed group holding the volume and
 * tempo sliders split by a line, then the save button. Slider changes go straight to
 * ZrModelPresetControl or the global setting. redraw reads the shown values back from the model
 * and global data, so the sliders show what the model holds rather than where the drag left them.
 * saveAs opens a save sheet whose callbacks reach the model only through a QPointer on the strip,
 * and it selects the saved slot after a delay.
 */
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <memory>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_settings/PresetSettingsLook.h"
#include "pages/settings/common/SettingsButton.h"
#include "runtime/Instance.h"
#include "runtime/ui/Route.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "zr_components_package/ui/zr_slider.h"

namespace {

// One colour for the group's frame and the vertical separators, so both borders match.
constexpr QRgb kGroupBorder = 0xFF2B2C2E;
constexpr int kButtonPadding = 10;
constexpr int kLineMargin = 10;
constexpr int kTextPixels = 14;
constexpr const char* kVolumeIcon = "assets/image/preset_settings/prst_settings_icon_prst_vol.png";
constexpr const char* kTempoIcon = "assets/image/preset_settings/prst_settings_icon_prst_bpm.png";
constexpr const char* kGlobalTempoIcon = "assets/image/preset_settings/prst_settings_icon_prst_bpm_glbsync.png";

// A picture box of `size` with the picture fitted inside `margins`.
QLabel* iconBox(QSize size, QMargins margins) {
  // Left without a pixmap here; retranslate and redraw fill it once the asset size is known.
  auto* label = new QLabel;
  label->setFixedSize(size);
  label->setContentsMargins(margins);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QWidget* verticalLine(int height) {
  // At its size hint the holder is 2 + 10 + 10 = 22 pixels wide: the line plus kLineMargin on each
  // side.
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(kLineMargin, 0, kLineMargin, 0);
  auto* line = new QWidget;
  line->setFixedSize(2, height);
  // Without autofill the palette's Window colour would never be painted and the line would stay
  // invisible.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kGroupBorder));
  line->setPalette(palette);
  layout->addWidget(line, 0, Qt::AlignVCenter);
  return holder;
}

// The group's frame: a 1-pixel border with corner radius 2.
class GroupFrame final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kGroupBorder), 1));
    // The half-pixel inset puts the 1-pixel antialiased pen on pixel centres, so the border is
    // crisp and is not clipped at the widget's edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  }
};

}  // namespace

bool ZrPresetSettingWidget::redrawsOn(int64_t cmd) {
  // Two cases are literal command codes and the rest are named constants from this class and the
  // preset model; any other code leaves the strip untouched.
  switch (cmd) {
    case 0x2500:
    case kGlobalTempoType:
    case 0x8400:
    case ZrModelPresetControl::kPresetVolume:
    case ZrModelPresetControl::kPresetTempo:
    case ZrModelPresetControl::kPresetDataAddress:
    case ZrModelPresetControl::kDrumDataAddress:
      return true;
    default:
      return false;
  }
}

ZrPresetSettingWidget::ZrPresetSettingWidget(zr::Instance& instance, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  // Called before any asset is looked up below.
  initPresetSettingsResources();
  // 40 for the row plus the 10-pixel bottom margin, 50 in all; the layout's matching bottom margin
  // keeps the content 40 high.
  setFixedHeight(kHeight + kBottomMargin);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, kBottomMargin);
  row->setSpacing(0);

  auto* settings = new SettingsButton(QSize(kHeight, kHeight));
  settings->setObjectName(QStringLiteral("presetSettingsButton"));
  settings->setTextColour(QColor::fromRgba(kAccentColour));
  connect(settings, &QAbstractButton::clicked, this, [this] { openPresetSettings(); });
  settingsButton_ = settings;
  row->addWidget(settings);
  // The stretch keeps the settings button at the left and pushes the group and the save button to
  // the right edge.
  row->addStretch(1);

  auto* group = new GroupFrame;
  group->setFixedSize(kGroupWidth, kHeight);
  auto* groupRow = new QHBoxLayout(group);
  groupRow->setContentsMargins(0, 0, 0, 0);
  groupRow->setSpacing(0);
  // A 40 by 40 box whose margins leave 40-8-5 = 27 by 40-6-6 = 28 inside, the size of the pixmap
  // retranslate loads.
  volumeIcon_ = iconBox(QSize(kHeight, kHeight), QMargins(8, 6, 5, 6));
  groupRow->addWidget(volumeIcon_);
  ZrSliderSettings volume;
  volume.min = kVolumeMin;
  volume.max = kVolumeMax;
  volume.codeing = QStringLiteral("ValToStr_021");
  // The value is truncated, for example 57.8 to 57. The slider is not moved here; it follows the
  // model on the next redraw.
  volume.onChanged = [this](double value) {
    instance_.singletons().get<ZrModelPresetControl>().setPresetVol(static_cast<int>(value));
  };
  volume_ = new ZrSlider(instance_, volume);
  volume_->setObjectName(QStringLiteral("volumeSlider"));
  groupRow->addWidget(volume_, 1);
  groupRow->addWidget(verticalLine(20));
  // 40-8+5 = 37 wide and 40 high; its margins leave 32 by 28, in which the 27 by 28 tempo picture
  // is centred.
  tempoIcon_ = iconBox(QSize(kHeight - 8 + 5, kHeight), QMargins(0, 6, 5, 6));
  groupRow->addWidget(tempoIcon_);
  ZrSliderSettings tempo;
  tempo.min = kTempoMin;
  tempo.max = kTempoMax;
  tempo.value = kTempoMin;
  tempo.codeing = QStringLiteral("ValToStr_021");
  // tempoChanged decides at each change whether the global tempo or the preset's tempo is written.
  tempo.onChanged = [this](double value) { tempoChanged(value); };
  tempo_ = new ZrSlider(instance_, tempo);
  tempo_->setObjectName(QStringLiteral("tempoSlider"));
  groupRow->addWidget(tempo_, 1);
  row->addWidget(group);

  row->addWidget(verticalLine(28));
  auto* save = new SettingsButton(QSize(kSaveWidth, kHeight));
  save->setObjectName(QStringLiteral("saveAsButton"));
  connect(save, &QAbstractButton::clicked, this, [this] { saveAs(); });
  saveAsButton_ = save;
  row->addWidget(save);

  subscriptions_.push_back(instance_.eventBus().on<ZrMessageNoticeEvent>([this](const ZrMessageNoticeEvent& notice) {
    // Each matching notice makes the strip reread everything from the model; the notice's own
    // payload is not used.
    if (redrawsOn(notice.cmd)) redraw();
  }));
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { retranslate(); }));
  // Runs last because it needs every widget built: it sets the button's font and pictures, and its
  // redraw touches both sliders and the tempo icon.
  retranslate();
}

ZrPresetSettingWidget::~ZrPresetSettingWidget() = default;

void ZrPresetSettingWidget::retranslate() {
  const QString& locale = instance_.locale().value();
  settingsButton_->setFont(sourceFont(locale, kTextPixels));
  settingsButton_->setText(zrTr(locale, u"Preset Settings"));
  // The width follows the translated text: its advance plus 10 on each side, so a 100-pixel text
  // gives a 120-pixel button.
  settingsButton_->setFixedWidth(settingsButton_->fontMetrics().horizontalAdvance(settingsButton_->text()) +
                                 2 * kButtonPadding);
  // The suffix goes through translation, so each language can name its own save picture.
  const QString saveIcon =
      QStringLiteral("assets/image/preset_settings/prst_settings_icon_save%1.png").arg(zrTr(locale, u"_en"));
  // The cast holds because the constructor stores a SettingsButton here. An inset of 0 lets the
  // picture fill the whole button.
  static_cast<SettingsButton*>(saveAsButton_)
      ->setPicture(zr::assetPixmap(instance_.assets(), saveIcon, QSize(kSaveWidth, kHeight)), 0);
  volumeIcon_->setPixmap(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kVolumeIcon), QSize(27, 28)));
  redraw();
}

void ZrPresetSettingWidget::redraw() {
  // Without a current preset, or with an unset tempo or volume, the fallbacks 40 and 0 are shown.
  const ZrModelPresetControl& control = instance_.singletons().get<ZrModelPresetControl>();
  const GlobalDataFS& fs = instance_.singletons().get<GlobalDataStruct>().globalDataFS;
  const bool globalTempo = fs.globalTempoSwitch == 1;
  int presetTempo = kTempoMin;
  int presetVolume = 0;
  if (control.currentPreset) {
    presetTempo = control.currentPreset->scene.presetBpm.value_or(kTempoMin);
    presetVolume = control.currentPreset->scene.presetVol.value_or(0);
  }
  volume_->setValue(presetVolume);
  // With the switch at exactly 1 and a global tempo of 120, the slider shows 120 whatever the
  // preset's own tempo is.
  tempo_->setValue(globalTempo ? fs.globalBpm : presetTempo);
  tempoIconName_ = QString::fromLatin1(globalTempo ? kGlobalTempoIcon : kTempoIcon);
  // The name is kept so that tempoIconName() can report which picture is shown.
  tempoIcon_->setPixmap(zr::assetPixmap(instance_.assets(), tempoIconName_, QSize(27, 28)));
}

void ZrPresetSettingWidget::tempoChanged(double value) {
  const int tempo = static_cast<int>(value);
  // The switch is read at the moment of each change, so flipping the global tempo on redirects the
  // same slider to the global setting (kGlobalTempoType).
  if (instance_.singletons().get<GlobalDataStruct>().globalDataFS.globalTempoSwitch == 1) {
    GlobalDataStruct::setGlobalValueFromSoftware2(instance_, kGlobalTempoType, tempo);
  } else {
    instance_.singletons().get<ZrModelPresetControl>().setPresetBPM(tempo);
  }
}

void ZrPresetSettingWidget::openPresetSettings() {
  const ZrModelPresetControl& control = instance_.singletons().get<ZrModelPresetControl>();
  // With no current preset there is nothing to copy, so no window opens.
  if (!control.currentPreset) return;
  ZrMultiWindowManager& windows = ZrMultiWindowManager::of(instance_);
  windows.showWindow(WindowKey::patchSettings, nlohmann::ordered_json(control.currentPreset->toJson()));
  // Sent after showWindow on every press, so the window also gets the slot names when it is only
  // raised.
  windows.sendUserSlotNames();
}

void ZrPresetSettingWidget::saveAs() {
  ZrModelPresetControl& control = instance_.singletons().get<ZrModelPresetControl>();
  // saveDialog_ is a QPointer that turns null once the sheet's route is destroyed, so only one
  // sheet is open at a time.
  if (!control.currentPreset || saveDialog_) return;
  QPointer<ZrPresetSettingWidget> self(this);
  // Both presets are taken as the sheet opens, as the window draws them:
  // the current one, whose working copy is saved (the save goes only while
  // the device still plays it), and the slot offered, its own; a slot the
  // user chooses is taken as it is chosen. Nothing is renamed or selected
  // for a save that did not go out (it may go later, once the list is in
  // step, or be given up).
  const ZrPresetPick played = control.pickAt(control.currentPresetIndex);
  // Shared by both callbacks: the slot callback overwrites it and the save callback reads it. It
  // starts at the played preset's own slot.
  auto target = std::make_shared<ZrPresetPick>(played);
  saveDialog_ = ZrAlertWidget::showPresetSaveWindow(
      instance_, zrTr(instance_.locale().value(), u"Save As"), control.currentPreset->info.name,
      control.currentPresetIndex,
      [self, played, target](int, const QString& name) {
        // Nothing is saved for a device that has gone, nor a data model
        // built again for it.
        ZrModelPresetControl* presets = self ? presetDataModel(self->instance_) : nullptr;
        if (!presets) return;
        // A switch asked for from here on (one that waits behind the save
        // too) is the user's newer choice: the slot is then not selected.
        const auto saved = [self, name, asked = presets->switchesAsked()](std::optional<int> row) {
          ZrModelPresetControl* model = self ? presetDataModel(self->instance_) : nullptr;
          // An empty row means the save did not go out, so nothing is renamed or selected.
          if (!model || !row) return;
          zr::Instance& instance = self->instance_;
          // The rename only touches a row that lies inside the list.
          if (*row >= 0 && static_cast<std::size_t>(*row) < model->presetList.size()) {
            model->presetList[static_cast<std::size_t>(*row)].name = name;
          }
          // The plain-text event named by kRefreshText tells listeners to redraw after the rename.
          instance.eventBus().fire(QString::fromLatin1(kRefreshText));
          self->selectTimer_ = instance.timers().oneShot(
              kSelectDelayMs, [&instance, slot = model->pickAt(*row), asked] {
                ZrModelPresetControl* now = presetDataModel(instance);
                // If the count was 3 at the save and is still 3, the saved slot is selected; if
                // the user switched meanwhile and made it 4, the selection stays where it is.
                if (now && now->switchesAsked() == asked) now->switchTo(slot);
              });
        };
        // target is the slot finally chosen in the sheet, and played is the preset whose working
        // copy gets saved.
        presets->savePreset(*target, played, name, saved);
      },
      [self, target](int slot) {
        // Each pick in the sheet replaces the target, so the last choice is the one saved to.
        if (ZrModelPresetControl* presets = self ? presetDataModel(self->instance_) : nullptr)
          *target = presets->pickAt(slot);
      });
}
