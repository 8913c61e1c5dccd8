#include "pages/device_connection/ZrDeviceConnector.h"

#include <QDebug>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"
#include "common/style/TextSizeScale.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "services/PlatformServices.h"
#include "services/WindowManager.h"

// The page's images are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initDeviceConnectionResources() { Q_INIT_RESOURCE(device_connection); }

namespace {

constexpr int kNoDeviceViewIndex = 0;
constexpr int kConnectedViewIndex = 1;
constexpr int kFirmwareViewIndex = 2;

QLabel* greyText(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #999999; background: transparent;"));
  return label;
}

}  // namespace

DeviceConnectorPage::DeviceConnectorPage(zr::Instance& instance, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  initDeviceConnectionResources();
  status_ = &instance_.controllers().put(std::make_unique<ConnectionStatusController>());

  views_ = new QStackedWidget(this);
  views_->addWidget(buildNoDeviceView());
  // The main layout and the firmware view take these places.
  views_->addWidget(new QWidget(views_));
  views_->addWidget(new QWidget(views_));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(views_);

  subscriptions_.push_back(status_->status.onChanged([this](const ConnectionStatus& s) { showStatus(s); }));
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { applyTexts(); }));
  subscriptions_.push_back(instance_.textSizeScale().onChanged([this] { applyTexts(); }));
  applyTexts();
  start();
}

DeviceConnectorPage::~DeviceConnectorPage() {
  subscriptions_.clear();
  resizeDebounce_.cancel();
  instance_.controllers().remove<ConnectionStatusController>();
}

ConnectionStatusController& DeviceConnectorPage::statusController() const { return *status_; }

int DeviceConnectorPage::currentView() const { return views_->currentIndex(); }

void DeviceConnectorPage::start() {
  // 1. Closing the window comes to onWindowClose first.
  WindowManager& windowManager = PlatformServices::of(instance_).windowManager();
  subscriptions_.push_back(windowManager.addListener({[this] { onWindowResize(); }, [this] { onWindowClose(); }}));
  windowManager.setPreventClose(true);

  // 2. A firmware update chosen in the firmware window continues here.
  subscriptions_.push_back(instance_.eventBus().on<ZrJumpFirmwareEvent>(
      [this](const ZrJumpFirmwareEvent& event) { keptFirmwarePath_ = event.path; }));

  // 4. First-run flag and text size.
  zr::Preferences& preferences = instance_.preferences();
  firstRun_ = preferences.firstInstallation();
  instance_.textSizeScale().applyFontSizePreference(preferences.fontSize());

  // 5. The device watch.
  ZrDeviceManager::of(instance_).startScanTimer();

  // 6. Connection news.
  subscriptions_.push_back(instance_.eventBus().on<ZrDeviceStateChangeEvent>(
      [this](const ZrDeviceStateChangeEvent& event) { onStateChange(event.status); }));
}

void DeviceConnectorPage::onStateChange(ConnectionStatus status) {
  qInfo().noquote() << QStringLiteral("ZrDeviceStateChangeEvent status:") + toString(status);
  status_->status.set(status);
  if (status == ConnectionStatus::connecting) {
    firmwareProgressMarker_ = 0.0;
    lazyPutGetxController(instance_);
  } else if (status == ConnectionStatus::notConnected) {
    firmwareProgressMarker_ = 0.0;
    showStatus(status);
    // Closes every dialog still open (progress, warnings).
    zr::Navigator::of(instance_).popUntil([](const zr::Route&) { return false; });
  }
}

void DeviceConnectorPage::showStatus(ConnectionStatus status) {
  switch (status) {
    case ConnectionStatus::notConnected:
    case ConnectionStatus::connecting:
      views_->setCurrentIndex(kNoDeviceViewIndex);
      break;
    case ConnectionStatus::connected:
      views_->setCurrentIndex(kConnectedViewIndex);
      break;
    case ConnectionStatus::connected_Firmware:
      views_->setCurrentIndex(kFirmwareViewIndex);
      break;
  }
}

void DeviceConnectorPage::onWindowResize() {
  if (resizeDebounce_.isActive()) {
    resizeDebounce_.cancel();
    qInfo().noquote() << QStringLiteral("窗口大小发生变化,重复执行");
  }
  resizeDebounce_ = instance_.timers().oneShot(kResizeDebounceMs, [this] {
    qInfo().noquote() << QStringLiteral("窗口大小发生变化，执行操作");
    const QSizeF size = PlatformServices::of(instance_).windowManager().size();
    instance_.preferences().setWindowSize(size.width(), size.height());
    instance_.preferences().sync();
  });
}

void DeviceConnectorPage::onWindowClose() {
  qInfo().noquote() << QStringLiteral("应用退出");
  WindowManager& windowManager = PlatformServices::of(instance_).windowManager();
  windowManager.setPreventClose(false);
  windowManager.close();
}

QWidget* DeviceConnectorPage::buildNoDeviceView() {
  auto* view = new QWidget(this);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* image = new QLabel(view);
  image->setAlignment(Qt::AlignCenter);
  image->setFixedHeight(240);
  QPixmap pixmap;
  const auto asset = instance_.assets().read(QString::fromLatin1(kNoDeviceImage));
  if (asset.ok() && pixmap.loadFromData(asset.data)) {
    image->setPixmap(pixmap.scaledToHeight(240, Qt::SmoothTransformation));
  } else {
    qInfo().noquote() << asset.error;
  }

  noDeviceTitle_ = greyText(view);
  noDeviceHint_ = greyText(view);

  column->addStretch(2);
  column->addWidget(image);
  column->addSpacing(50);
  column->addWidget(noDeviceTitle_);
  column->addSpacing(50);
  column->addWidget(noDeviceHint_);
  column->addStretch(1);
  return view;
}

void DeviceConnectorPage::applyTexts() {
  const QString locale = instance_.locale().value();
  const TextSizeScale& textSize = instance_.textSizeScale();
  noDeviceTitle_->setText(zrTr(locale, u"No Device Connected"));
  noDeviceTitle_->setFont(sourceFont(locale, textSize.size(TextSizeScale::Step::s22)));
  noDeviceHint_->setText(
      zrTr(locale, u"If the device is not connected for a long time, please try restarting the device or software."));
  noDeviceHint_->setFont(sourceFont(locale, textSize.size(TextSizeScale::Step::s20)));
}
