/*
 * The Preset Settings window's body: a tab bar of six tabs above a holder that shows one page at a
 * time. Switching tabs releases the current page, creates the new one and feeds it the window's
 * preset through rebuild(). The shown page is rebuilt when the catalogue finishes loading, when
 * the locale changes (after the tab titles are retranslated), when the window's model refreshes
 * and when names are overridden. A horizontal left-button drag of at least kDragStep moves to the
 * neighbouring tab.
 */
#include "pages/main_window/preset_settings/PresetSettingsbody.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "model/ZrModelManagerCenter.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/preset_settings/CtrlSettingsContent.h"
#include "pages/main_window/preset_settings/ExpContent.h"
#include "pages/main_window/preset_settings/FootswitchContent.h"
#include "pages/main_window/preset_settings/KnobContent.h"
#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"

namespace {

constexpr QRgb kBackground = 0xFF000000;

}  // namespace

const QStringList& PresetSettingsbody::tabKeys() {
  // Indexed by tab number, both for the translated titles and for the pages' object names.
  static const QStringList keys{QStringLiteral("CTRL Settings"), QStringLiteral("Exp - 1A"),
                                QStringLiteral("Exp - 1B"),      QStringLiteral("Exp - 2"),
                                QStringLiteral("Knob"),          QStringLiteral("Footswitch")};
  return keys;
}

PresetSettingsbody::PresetSettingsbody(ZrGlobalSettingWindow& window, QWidget* parent)
    : QWidget(parent), window_(window) {
  initPresetSettingsResources();
  zr::Instance& instance = window_.instance();
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabBar_ = new QTabBar;
  tabBar_->setExpanding(false);
  tabBar_->setUsesScrollButtons(true);
  tabBar_->setDrawBase(false);
  tabBar_->setStyleSheet(QStringLiteral(
      "QTabBar::tab { color: white; background: transparent; border: none; padding: 8px 12px; }"
      "QTabBar::tab:selected { border-bottom: 2px solid #F4B755; }"));
  // Tabs start untitled; retranslate() fills in the titles.
  for (int tab = 0; tab < kTabCount; ++tab) tabBar_->addTab(QString());
  column->addWidget(tabBar_);
  pageHolder_ = new QWidget;
  pageLayout_ = new QVBoxLayout(pageHolder_);
  pageLayout_->setContentsMargins(10, 20, 10, 20);
  column->addWidget(pageHolder_, 1);

  // Made here, the window's catalogue starts its load.
  instance.singletons().get<ZrModelManagerCenter>();
  // Rebuilds the shown page once the catalogue has loaded, so the knob and pedal pages drop their
  // spinner.
  subscriptions_.push_back(instance.eventBus().on<ZrloadJsonFinishEvent>([this](const ZrloadJsonFinishEvent&) {
    rebuild();
  }));
  // The shown page words its labels and boxes as it builds them.
  subscriptions_.push_back(instance.locale().onChanged([this](const QString&) {
    // Titles are retranslated before the page rebuilds with its new words.
    retranslate();
    rebuild();
  }));
  connect(&window_, &ZrGlobalSettingWindow::modelRefreshed, this, [this] { rebuild(); });
  connect(&window_, &ZrGlobalSettingWindow::namesOverridden, this, [this] { rebuild(); });
  retranslate();
  // The first page is made directly, since the tab bar's signal is connected only afterwards.
  showTab(kCtrl);
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int tab) { showTab(tab); });
}

PresetSettingsbody::~PresetSettingsbody() = default;

int PresetSettingsbody::currentTab() const { return tabBar_->currentIndex(); }

void PresetSettingsbody::setCurrentTab(int tab) {
  // Out-of-range tabs are ignored, so a drag past the first or last tab does nothing.
  if (tab >= 0 && tab < kTabCount) tabBar_->setCurrentIndex(tab);
}

void PresetSettingsbody::retranslate() {
  const QString& locale = window_.instance().locale().value();
  for (int tab = 0; tab < kTabCount; ++tab) tabBar_->setTabText(tab, zrTr(locale, tabKeys()[tab]));
}

void PresetSettingsbody::showTab(int tab) {
  zr::Instance& instance = window_.instance();
  // The old page is released before the new one is created.
  zr::releaseWidget(page_);
  page_ = nullptr;
  switch (tab) {
    case kCtrl:
      page_ = new CtrlSettingsContent(instance);
      break;
    case kExp1A:
    case kExp1B:
    case kExp2:
      // The three pedal tabs share one page class, with the pedal index being the tab's offset
      // from kExp1A.
      page_ = new ExpContent(instance, tab - kExp1A);
      break;
    case kKnob:
      page_ = new KnobContent(instance);
      break;
    case kFootswitch:
      page_ = new FootswitchContent(instance);
      break;
    default:
      // An unknown tab leaves no page, so rebuild() and later rebuilds do nothing.
      return;
  }
  page_->setObjectName(tabKeys()[tab]);
  pageLayout_->addWidget(page_);
  rebuild();
}

void PresetSettingsbody::rebuild() {
  if (page_ == nullptr) return;
  const std::shared_ptr<ZrModelPreset>& preset = window_.preset();
  // Without a window preset, the page is shown a default-constructed preset.
  page_->showPreset(preset ? *preset : ZrModelPreset());
}

void PresetSettingsbody::mousePressEvent(QMouseEvent* event) {
  // Only left-button presses start a drag.
  if (event->button() == Qt::LeftButton) dragStart_ = event->position().toPoint();
  QWidget::mousePressEvent(event);
}

void PresetSettingsbody::mouseReleaseEvent(QMouseEvent* event) {
  if (dragStart_ && event->button() == Qt::LeftButton) {
    const QPoint moved = event->position().toPoint() - *dragStart_;
    // The drag counts only when it is mostly horizontal and at least kDragStep long. A drag to the
    // left (negative x) moves to the next tab, and a drag to the right moves to the previous one.
    if (std::abs(moved.x()) >= kDragStep && std::abs(moved.x()) > std::abs(moved.y())) {
      setCurrentTab(currentTab() + (moved.x() < 0 ? 1 : -1));
    }
  }
  // Cleared after every release, so the next drag measures from a fresh press.
  dragStart_.reset();
  QWidget::mouseReleaseEvent(event);
}
