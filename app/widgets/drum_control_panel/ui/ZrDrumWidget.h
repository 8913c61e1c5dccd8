#pragma once
// The drum-machine panel in the main window's app bar: the footswitch mode,
// play and stop, the pattern chooser (8 categories, 100 patterns), drum
// volume, drum tempo and tempo sync.
//
// It keeps no device state: every rebuild reads the drum and footswitch
// records of the instance's GlobalDataStruct and the current preset's
// tempo, and every action is one global-setting write. What it shows
// changes when the device's reply has updated the model and its notice
// arrives; the one local change is the sync switch, stored at once and
// corrected by the next reply.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "runtime/Subscription.h"
#include "widgets/menu/ui/ZrCascadeMenu.h"

namespace zr {
class Instance;
}
class DropdownSearchField;
template <class T>
class DropdownSearch;
class QHBoxLayout;
class QLabel;
class TapBox;
class ZrSlider;

class ZrDrumWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBoxColour = 0xFF2B2C2E;
  static constexpr QRgb kControlColour = 0xFF444547;
  static constexpr QRgb kTextColour = 0xFFCCCCCC;
  static constexpr QRgb kAccent = 0xFFF4B755;
  static constexpr QRgb kListedOptionColour = 0xFFCECECE;
  static constexpr int kHeight = 40;
  // The footswitch box's least width; it widens where its label and its
  // longest mode need more (Japanese).
  static constexpr int kFootswitchWidth = 248;
  // Between the footswitch label's text and the mode's.
  static constexpr int kFootswitchModeGap = 10;
  static constexpr int kBoxGap = 10;
  static constexpr int kFootswitchPopupHeight = 100;
  static constexpr int kCategoryWidth = 74;
  static constexpr int kSubmenuDrop = 10;
  static constexpr QSize kSubmenuMinSize{100, 0};
  static constexpr QSize kSubmenuMaxSize{200, 300};
  static constexpr const char* kPlayIcon = "assets/image/top/top_drum_icon_play.png";
  static constexpr const char* kStopIcon = "assets/image/top/top_drum_icon_stop.png";
  static constexpr const char* kSyncOnIcon = "assets/image/settings/settings_btn_on.png";
  static constexpr const char* kSyncOffIcon = "assets/image/settings/settings_btn_off.png";

  explicit ZrDrumWidget(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrDrumWidget() override;

  // Reads the model again and shows it.
  void rebuild();

  QLabel* footswitchLabel() const { return footswitchLabel_; }
  DropdownSearchField* footswitchDropdown() const;
  TapBox* playButton() const { return play_; }
  TapBox* patternChooser() const { return pattern_; }
  TapBox* syncButton() const { return sync_; }
  ZrSlider* volumeSlider() const { return volume_; }
  ZrSlider* tempoSlider() const { return tempo_; }
  QString patternText() const;
  // The picture the play button and the sync switch show now.
  const QString& playIcon() const { return playIcon_; }
  const QString& syncIcon() const { return syncIcon_; }
  // The open category menu, or null.
  ZrCascadeMenu* categoryMenu() const;

 private:
  void buildFootswitchBox(QHBoxLayout* row);
  void buildDrumBox(QHBoxLayout* row);
  void buildFootswitchDropdown();
  void applyTexts();
  void togglePlay();
  void toggleSync();
  void togglePatternMenu();
  void choosePattern(const QString& name);
  void volumeChanged(double value);
  void tempoChanged(double value);
  void footswitchModeChosen(const QString& option);
  void write(int type, int value);

  zr::Instance& instance_;
  std::vector<CascadeMenuItem> categoryItems_;
  QPointer<ZrCascadeMenu> categoryMenu_;
  QWidget* footswitchBox_ = nullptr;
  QLabel* footswitchLabel_ = nullptr;
  DropdownSearch<QString>* footswitchMode_ = nullptr;
  QLabel* drumLabel_ = nullptr;
  TapBox* play_ = nullptr;
  QLabel* playImage_ = nullptr;
  TapBox* pattern_ = nullptr;
  QLabel* patternLabel_ = nullptr;
  ZrSlider* volume_ = nullptr;
  ZrSlider* tempo_ = nullptr;
  TapBox* sync_ = nullptr;
  QLabel* syncLabel_ = nullptr;
  QLabel* syncImage_ = nullptr;
  QString playIcon_;
  QString syncIcon_;
  std::vector<zr::Subscription> subscriptions_;
};
