#pragma once
// The main window's preset strip: the "Preset Settings" button that opens
// (or raises) the Preset Settings window on a copy of the current preset,
// the preset volume and tempo sliders, and "Save As".
//
// The sliders send each change at once, truncated to a whole number; what
// they show follows the device's answer only: the strip redraws on the
// notices of the global tempo switch and tempo, the drum tempo, the preset
// volume and tempo, a whole preset and the drum data. While the global
// tempo is in force the tempo slider shows and writes the global tempo.
// Without a current preset both buttons open nothing.
//
// Threads: GUI thread of the main window's instance only.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "runtime/Subscription.h"
#include "runtime/TimerService.h"
#include "runtime/ui/Route.h"

namespace zr {
class Instance;
}
class QAbstractButton;
class QLabel;
class ZrSlider;

class ZrPresetSettingWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;
  static constexpr int kBottomMargin = 10;
  static constexpr int kGroupWidth = 400;
  static constexpr int kSaveWidth = 48;
  static constexpr int kVolumeMin = 0;
  static constexpr int kVolumeMax = 100;
  static constexpr int kTempoMin = 40;
  static constexpr int kTempoMax = 300;
  // The global tempo's setting type.
  static constexpr int kGlobalTempoType = 0x2600;
  // After a save, the saved preset is selected this much later.
  static constexpr qint64 kSelectDelayMs = 100;
  static constexpr const char* kRefreshText = "SavePresetRefresh";

  explicit ZrPresetSettingWidget(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrPresetSettingWidget() override;

  // The notices the strip redraws on.
  static bool redrawsOn(int64_t cmd);

  QAbstractButton& settingsButton() const { return *settingsButton_; }
  QAbstractButton& saveAsButton() const { return *saveAsButton_; }
  ZrSlider& volumeSlider() const { return *volume_; }
  ZrSlider& tempoSlider() const { return *tempo_; }
  // The asset the tempo icon shows.
  const QString& tempoIconName() const { return tempoIconName_; }
  // The save dialog while open, else null.
  zr::Route* saveDialog() const { return saveDialog_; }

 private:
  void redraw();
  void openPresetSettings();
  void saveAs();
  void tempoChanged(double value);
  void retranslate();

  zr::Instance& instance_;
  QAbstractButton* settingsButton_ = nullptr;
  QAbstractButton* saveAsButton_ = nullptr;
  ZrSlider* volume_ = nullptr;
  ZrSlider* tempo_ = nullptr;
  QLabel* volumeIcon_ = nullptr;
  QLabel* tempoIcon_ = nullptr;
  QString tempoIconName_;
  QPointer<zr::Route> saveDialog_;
  zr::Timer selectTimer_;
  std::vector<zr::Subscription> subscriptions_;
};
