#pragma once
// The Preset Settings window's body: six tabs ("CTRL Settings", "Exp - 1A",
// "Exp - 1B", "Exp - 2", "Knob", "Footswitch") over the page of the
// selected one, working on the window's copy of the preset.
//
// A page is made anew each time its tab is shown (fresh state); a
// "refreshUI" (the host's modelRefreshed), the user slot names and every
// catalogue load rebuild the shown page with the window's preset, keeping
// the tab and the page's state. Making the body makes the window's
// catalogue, which starts its load; the pages show "not loaded" forms until
// isCatalogueReady(). A horizontal drag over the page steps the tab.
//
// Threads: GUI thread of the settings window's instance only.

#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "runtime/Subscription.h"

class PresetSettingsPage;
class QTabBar;
class QVBoxLayout;
class ZrGlobalSettingWindow;

class PresetSettingsbody final : public QWidget {
  Q_OBJECT

 public:
  enum Tab { kCtrl, kExp1A, kExp1B, kExp2, kKnob, kFootswitch, kTabCount };
  // How far a drag must go sideways to step the tab.
  static constexpr int kDragStep = 60;

  explicit PresetSettingsbody(ZrGlobalSettingWindow& window, QWidget* parent = nullptr);
  ~PresetSettingsbody() override;

  static const QStringList& tabKeys();

  QTabBar& tabBar() const { return *tabBar_; }
  int currentTab() const;
  void setCurrentTab(int tab);
  PresetSettingsPage* page() const { return page_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showTab(int tab);
  void rebuild();
  void retranslate();

  ZrGlobalSettingWindow& window_;
  QTabBar* tabBar_ = nullptr;
  QWidget* pageHolder_ = nullptr;
  QVBoxLayout* pageLayout_ = nullptr;
  PresetSettingsPage* page_ = nullptr;
  std::optional<QPoint> dragStart_;
  std::vector<zr::Subscription> subscriptions_;
};
