#include "pages/device_connection/ZrDeviceConnector.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/EventBus/ZrEvents.h"
#include "common/file_select/file_select.h"
#include "common/l10n/localizations.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "common/usb_tools/ZrDevice.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "common/wav_path_util/WavPathUtil.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelManagerCenter.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/device_connection/CentredText.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "pages/device_connection/FirmwareView.h"
#include "pages/device_connection/FirstRunTips.h"
#include "pages/main_window/ZrAppLayoutPage.h"
#include "runtime/AppLog.h"
#include "runtime/FilePicker.h"
#include "runtime/Instance.h"
#include "runtime/ui/AfterFirstPaint.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/ReleaseWidget.h"
#include "services/PlatformServices.h"
#include "services/WindowManager.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"

// The page's images are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initDeviceConnectionResources() { Q_INIT_RESOURCE(device_connection); }

namespace {

constexpr int kNoDeviceViewIndex = 0;
constexpr int kConnectedViewIndex = 1;
constexpr int kFirmwareViewIndex = 2;
constexpr int kConnectingViewIndex = 3;
constexpr const char* kFirmwareExtension = "bin";
// The connecting view's room for the load's dialog (about 140 high at the
// base text size) and a margin above and below it.
constexpr int kLoadDialogRoom = 180;

void closeRoute(QPointer<zr::Route>& route) {
  if (zr::Route* open = route.data()) open->remove();
  route.clear();
}

// Closing the settings windows, which the main window waits for before it
// closes: every one is closed at once (nothing of theirs is awaited).
zr::Future<zr::Done> closeAllSubWindow(zr::Instance& instance) {
  ZrMultiWindowManager::of(instance).closeAllSubWindow();
  return zr::Future<zr::Done>::completed(zr::Done{});
}

QString connectionRestartHint(const QString& locale) {
  return zrTr(locale, u"If the device is not connected for a long time, please try restarting the device or software.");
}

}  // namespace

DeviceConnectorPage::DeviceConnectorPage(zr::Instance& instance, QWidget* parent)
    : QWidget(parent), instance_(instance), load_(instance) {
  initDeviceConnectionResources();
  // The no-device picture is the first thing the user sees: decoded while
  // the page is built and the window shown. The connecting view's waits for
  // the first frame.
  noDevicePicture_.emplace(instance_.assets(), QString::fromLatin1(kNoDeviceImage), kDeviceImageHeight);
  status_ = &instance_.controllers().put(std::make_unique<ConnectionStatusController>());

  // The firmware and connecting views are built after the first frame (or
  // when a status needs them sooner) in places kept for them: the window
  // maps without their widgets, texts and layout.
  views_ = new QStackedWidget(this);
  views_->addWidget(buildNoDeviceView());
  views_->addWidget(buildConnectedView());
  views_->addWidget(viewPlace());
  views_->addWidget(viewPlace());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(views_);

  subscriptions_.push_back(status_->status.onChanged([this](const ConnectionStatus& s) { showStatus(s); }));
  subscriptions_.push_back(firmwareMarker_.onChanged([this](const double&) { updateFirmwareView(); }));
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { applyTexts(); }));
  subscriptions_.push_back(instance_.textSizeScale().onChanged([this] { applyTexts(); }));
  start();
  zr::afterFirstPaint(*this, instance_.timers(), [this] { afterFirstFrame(); });
  applyTexts();
}

DeviceConnectorPage::~DeviceConnectorPage() {
  subscriptions_.clear();
  handshakeTimer_.cancel();
  resizeDebounce_.cancel();
  load_.stop();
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
  subscriptions_.push_back(instance_.eventBus().on<ZrJumpFirmwareEvent>([this](const ZrJumpFirmwareEvent& event) {
    keptFirmwarePath_ = event.path;
    updateFirmwareView();
  }));

  // 3. The catalogue's first load waits for the first frame
  //    (afterFirstFrame); whatever needs it sooner loads it then.

  // 4. First-run flag (the tips come with the first connection) and text
  //    size.
  zr::Preferences& preferences = instance_.preferences();
  firstRun_ = preferences.firstInstallation();
  instance_.textSizeScale().applyFontSizePreference(preferences.fontSize());

  // 5. The device watch.
  ZrDeviceManager::of(instance_).startScanTimer();

  // 6. Connection news, handshake answers and firmware progress.
  subscriptions_.push_back(instance_.eventBus().on<ZrDeviceStateChangeEvent>(
      [this](const ZrDeviceStateChangeEvent& event) { onStateChange(event.status); }));
  subscriptions_.push_back(instance_.eventBus().on<ZrMessageNoticeEvent>(
      [this](const ZrMessageNoticeEvent& event) { onNotice(event.cmd); }));
  subscriptions_.push_back(instance_.eventBus().on<ZrMessageProcessEvent>(
      [this](const ZrMessageProcessEvent& event) { onProcess(event.kind, event.current, event.total); }));
}

void DeviceConnectorPage::onStateChange(ConnectionStatus status) {
  qInfo().noquote() << QStringLiteral("ZrDeviceStateChangeEvent status:") + toString(status);
  status_->status.set(status);
  if (status == ConnectionStatus::connecting) {
    lazyPutGetxController(instance_);
    endLoad();
    handshakeTicks_ = 0;
    firmwareMarker_.set(0.0);
    handshakeTimer_ = instance_.timers().periodic(kHandshakePeriodMs, [this] { onHandshakeTick(); });
  } else if (status == ConnectionStatus::notConnected) {
    handshakeTimer_.cancel();
    endLoad();
    closeFirmwareDialog();
    firmwareMarker_.set(0.0);
    showStatus(status);
    // Closes every dialog still open (progress, warnings).
    zr::Navigator::of(instance_).popUntil([](const zr::Route&) { return false; });
  }
}

void DeviceConnectorPage::onHandshakeTick() {
  if (const auto device = ZrDeviceManager::of(instance_).getCurrentDevice()) device->requestMessage(kHandshakeAddress);
  if (handshakeTicks_ < kHandshakeRequests - 1) {
    ++handshakeTicks_;
    return;
  }
  handshakeTimer_.cancel();
  startLoad();
}

void DeviceConnectorPage::startLoad() {
  closeRoute(loadDialog_);
  load_.start([this](ZrAfterConnectLoad::Outcome outcome, const QString& why) { onLoadFinished(outcome, why); });
  loadDialog_ = DialogHelper::linearProgressDialog(instance_, load_.progress, load_.message,
                                                   zrTr(instance_.locale().value(), u"Loading data..."));
}

void DeviceConnectorPage::onLoadFinished(ZrAfterConnectLoad::Outcome outcome, const QString& why) {
  closeRoute(loadDialog_);
  switch (outcome) {
    case ZrAfterConnectLoad::Outcome::loaded:
      status_->status.set(ConnectionStatus::connected);
      break;
    case ZrAfterConnectLoad::Outcome::catalogueMissing:
      // The device's state is there; the editor shows what it can without
      // the catalogue, and the user learns why it looks empty.
      qCWarning(zrLog).noquote() << QStringLiteral("Connected without the effect catalogue: ") + why;
      status_->status.set(ConnectionStatus::connected);
      warn(u"The effect list could not be loaded. Please reinstall the software.");
      break;
    case ZrAfterConnectLoad::Outcome::failed: {
      const QString locale = instance_.locale().value();
      WarningDialogOptions options;
      options.confirmTitle = zrTr(locale, u"OK");
      DialogHelper::showWarningDialog(
          instance_, zrTr(locale, u"Data transfer timeout. Please try again."),
          [this] {
            if (status_->status.value() == ConnectionStatus::connecting &&
                ZrDeviceManager::of(instance_).getCurrentDevice() != nullptr)
              startLoad();
          },
          zrTr(locale, u"Warning"), options);
      break;
    }
  }
}

void DeviceConnectorPage::endLoad() {
  load_.stop();
  closeRoute(loadDialog_);
}

void DeviceConnectorPage::onNotice(int64_t cmd) {
  if (cmd != kHandshakeAddress) return;
  handshakeTimer_.cancel();
  // A late answer: the device is in update mode after all.
  endLoad();
  status_->status.set(ConnectionStatus::connected_Firmware);
  startKeptUpdate();
}

void DeviceConnectorPage::startKeptUpdate() {
  if (keptFirmwarePath_.isEmpty()) return;
  const QString path = std::exchange(keptFirmwarePath_, QString());
  const auto device = ZrDeviceManager::of(instance_).getCurrentDevice();
  if (device == nullptr || device->startUpdateFirmware(path) != 0) {
    qCWarning(zrLog).noquote() << QStringLiteral("The firmware update did not start: ") + path;
    toast(u"Please check the file path you want to update and try again. ");
  }
  updateFirmwareView();
}

void DeviceConnectorPage::onProcess(int64_t kind, int64_t current, int64_t total) {
  if (kind == kFirmwareProgress) {
    if (total == 0) return;
    if (firmwareMarker_.value() == 0.0) {
      firmwareMarker_.set(0.01);
      const QString title = zrTr(instance_.locale().value(), u"Firmware Update");
      firmwareProgress_.set(0.0);
      firmwareText_.set(title);
      closeRoute(firmwareDialog_);
      firmwareDialog_ = DialogHelper::linearProgressDialog(instance_, firmwareProgress_, firmwareText_, title,
                                                           [this] { closeFirmwareDialog(); });
      // The line that asks the user to keep the device connected is for the
      // time the dialog is up: its layer must not dim it.
      firmwareDialog_->showAbove(firmwareView().updatingLine());
    }
    const double ratio = static_cast<double>(current) / static_cast<double>(total);
    if (ratio != 0.0) firmwareMarker_.set(ratio);
    firmwareProgress_.set(ratio);
    firmwareText_.set(QString::number(ratio * 100.0, 'f', 1) + QLatin1Char('%'));
  } else if (kind != kFirmwareDone) {
    const bool wasUpdating = firmwareMarker_.value() != 0.0 || firmwareDialog_ != nullptr;
    firmwareMarker_.set(0.0);
    // A failed update must not leave its dialog up at the last share.
    if (kind == kFirmwareFailed && (wasUpdating || status_->status.value() == ConnectionStatus::connected_Firmware)) {
      closeFirmwareDialog();
      warn(u"Firmware update failed. Please try again.");
    }
  }
}

void DeviceConnectorPage::closeFirmwareDialog() { closeRoute(firmwareDialog_); }

void DeviceConnectorPage::warn(const char16_t* key) {
  const QString locale = instance_.locale().value();
  WarningDialogOptions options;
  options.confirmTitle = zrTr(locale, u"OK");
  DialogHelper::showWarningDialog(instance_, zrTr(locale, key), [] {}, zrTr(locale, u"Warning"), options);
}

void DeviceConnectorPage::toast(const char16_t* key) {
  Toast::showToast(instance_, zrTr(instance_.locale().value(), key), ToastMessageType::warning);
}

zr::Future<bool> DeviceConnectorPage::updateFirmware() {
  zr::Promise<bool> promise(QStringLiteral("The firmware file"));
  zr::Future<bool> chosen = promise.future();
  QPointer<zr::Route> loading = DialogHelper::showLoading(instance_);
  zr::FilePicker::Request request;
  request.title = zrTr(instance_.locale().value(), u"Firmware Update");
  request.extensions = {QString::fromLatin1(kFirmwareExtension)};
  QPointer<DeviceConnectorPage> self(this);
  instance_.filePicker().pickFiles(request, [self, loading, promise](const QStringList& paths) mutable {
    if (zr::Route* route = loading.data()) route->remove();
    if (self == nullptr) return;
    if (paths.isEmpty()) {
      promise.complete(true);
      return;
    }
    const QString path = paths.first();
    // The extension is compared exactly, before anything is read.
    QFile file(path);
    if (QFileInfo(path).suffix() != QLatin1String(kFirmwareExtension) || !file.open(QIODevice::ReadOnly)) {
      self->toast(u"Please check the file you want to update and try again. ");
      promise.complete(false);
      return;
    }
    const QByteArray bytes = file.readAll();
    if (!isDeviceFirmware(bytes)) {
      self->toast(u"The firmware file is not compatible with your device. ");
      promise.complete(false);
      return;
    }
    const auto device = ZrDeviceManager::of(self->instance_).getCurrentDevice();
    if (device == nullptr || device->startUpdateFirmware(path) != 0) {
      self->toast(u"Please check the file path you want to update and try again. ");
      promise.complete(false);
      return;
    }
    promise.complete(true);
  });
  return chosen;
}

void DeviceConnectorPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (noDevicePicture_) {
    noDeviceImage_->setPixmap(noDevicePicture_->take());
    noDevicePicture_.reset();
  }
}

// What the first frame does not show: the window maps that much sooner, and
// the device watch needs none of it before a device answers. The clone
// captures' renderings that a crashed run left go then too.
void DeviceConnectorPage::afterFirstFrame() {
  instance_.singletons().get<ZrModelManagerCenter>();
  loadConnectingPicture();
  firmwareView();
  WavPathUtil::removeLeftWavs(instance_);
}

QWidget* DeviceConnectorPage::viewPlace() {
  auto* place = new QWidget(this);
  auto* layout = new QVBoxLayout(place);
  layout->setContentsMargins(0, 0, 0, 0);
  return place;
}

FirmwareView& DeviceConnectorPage::firmwareView() {
  if (firmwareView_ == nullptr) {
    QWidget* place = views_->widget(kFirmwareViewIndex);
    firmwareView_ = new FirmwareView(instance_, [this] { updateFirmware(); }, place);
    place->layout()->addWidget(firmwareView_);
    firmwareView_->applyTexts();
    updateFirmwareView();
  }
  return *firmwareView_;
}

void DeviceConnectorPage::buildConnectingViewOnce() {
  if (connectingImage_ != nullptr) return;
  QWidget* place = views_->widget(kConnectingViewIndex);
  place->layout()->addWidget(buildConnectingView());
  applyConnectingTexts();
}

void DeviceConnectorPage::loadConnectingPicture() {
  buildConnectingViewOnce();
  if (!connectingImage_->pixmap().isNull()) return;
  connectingImage_->setPixmap(zr::assetPixmapOfHeight(
      instance_.assets(), QString::fromLatin1(FirmwareView::kDeviceConnectedImage), kDeviceImageHeight));
}

void DeviceConnectorPage::showStatus(ConnectionStatus status) {
  // A device found before the first frame.
  if (status == ConnectionStatus::connecting) loadConnectingPicture();
  showMainLayout(status == ConnectionStatus::connected);
  switch (status) {
    case ConnectionStatus::notConnected:
      views_->setCurrentIndex(kNoDeviceViewIndex);
      break;
    case ConnectionStatus::connecting:
      views_->setCurrentIndex(kConnectingViewIndex);
      break;
    case ConnectionStatus::connected:
      views_->setCurrentIndex(kConnectedViewIndex);
      break;
    case ConnectionStatus::connected_Firmware:
      firmwareView();
      views_->setCurrentIndex(kFirmwareViewIndex);
      break;
  }
}

void DeviceConnectorPage::updateFirmwareView() {
  if (firmwareView_ == nullptr) return;  // it takes the state when built
  const bool updating = firmwareMarker_.value() != 0.0;
  firmwareView_->setButtonShown(!updating && keptFirmwarePath_.isEmpty());
  firmwareView_->setUpdatingShown(updating);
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
  QPointer<DeviceConnectorPage> self(this);
  closeAllSubWindow(instance_).then([self](const zr::Future<zr::Done>::Outcome&) {
    if (self == nullptr) return;
    WindowManager& windowManager = PlatformServices::of(self->instance_).windowManager();
    windowManager.setPreventClose(false);
    windowManager.close();
  });
}

void DeviceConnectorPage::closeTips() {
  firstRun_ = false;
  zr::releaseWidget(tips_);
  tips_ = nullptr;
  instance_.preferences().setFirstInstallation(false);
  instance_.preferences().sync();
  PlatformServices::of(instance_).windowManager().setResizable(true);
}

QLabel* DeviceConnectorPage::pictureLabel() {
  auto* image = new QLabel(this);
  image->setAlignment(Qt::AlignCenter);
  image->setFixedHeight(kDeviceImageHeight);
  return image;
}

QWidget* DeviceConnectorPage::buildNoDeviceView() {
  noDeviceTitle_ = centredText(this, 0xFF999999);
  noDeviceHint_ = centredText(this, 0xFF999999);
  noDeviceImage_ = pictureLabel();
  return buildDeviceView(noDeviceImage_, noDeviceTitle_, noDeviceHint_);
}

// The device is there but not yet greeted and loaded: its picture above the
// place where the load's dialog opens and "Device Connected", in the firmware
// view's colour, below it. Both halves are as high, so that the place lies
// at the window's centre, where the dialog opens. No restart hint: the
// device is connected.
QWidget* DeviceConnectorPage::buildConnectingView() {
  auto* view = new QWidget(this);
  connectingImage_ = pictureLabel();
  connectingImage_->setParent(view);
  auto* titleHalf = new QWidget(view);
  titleHalf->setFixedHeight(kDeviceImageHeight);
  connectingTitle_ = centredText(titleHalf, 0xFFCCCCCC);
  auto* titleColumn = new QVBoxLayout(titleHalf);
  titleColumn->setContentsMargins(0, 0, 0, 0);
  titleColumn->addWidget(connectingTitle_);
  titleColumn->addStretch(1);

  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(connectingImage_);
  column->addSpacing(kLoadDialogRoom);
  column->addWidget(titleHalf);
  column->addStretch(1);
  return view;
}

QWidget* DeviceConnectorPage::buildDeviceView(QLabel* image, QLabel* title, QLabel* hint) {
  auto* view = new QWidget(this);
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  image->setParent(view);
  title->setParent(view);
  hint->setParent(view);
  column->addStretch(2);
  column->addWidget(image);
  column->addSpacing(50);
  column->addWidget(title);
  column->addSpacing(50);
  column->addWidget(hint);
  column->addStretch(1);
  return view;
}

// Each connection gets a fresh main page in the main layout's place; it goes
// when the status leaves (the disconnect has dropped the controllers by then,
// and the page keeps none of them). The tips stay over it.
void DeviceConnectorPage::showMainLayout(bool shown) {
  QWidget* view = views_->widget(kConnectedViewIndex);
  auto* stack = static_cast<QStackedLayout*>(view->layout());
  QWidget* current = view->findChild<QWidget*>(QStringLiteral("mainLayout"), Qt::FindDirectChildrenOnly);
  if (shown == (qobject_cast<ZrAppLayoutPage*>(current) != nullptr)) return;
  QWidget* next = shown ? static_cast<QWidget*>(new ZrAppLayoutPage(instance_, view)) : new QWidget(view);
  next->setObjectName(QStringLiteral("mainLayout"));
  stack->insertWidget(0, next);
  if (current != nullptr) {
    current->setObjectName(QString());
    zr::releaseWidget(current);
  }
  if (shown && firstRun_ && tips_ == nullptr) {
    tips_ = new FirstRunTips(instance_, [this] { closeTips(); });
    tips_->applyTexts();
    stack->addWidget(tips_);
  }
  stack->setCurrentWidget(tips_ != nullptr ? static_cast<QWidget*>(tips_) : next);
}

QWidget* DeviceConnectorPage::buildConnectedView() {
  auto* view = new QWidget(this);
  // The main layout and, on a first run, the tips over it.
  auto* stack = new QStackedLayout(view);
  stack->setStackingMode(QStackedLayout::StackAll);
  // The main window's layout takes this place.
  auto* mainLayout = new QWidget(view);
  mainLayout->setObjectName(QStringLiteral("mainLayout"));
  stack->addWidget(mainLayout);
  return view;
}

void DeviceConnectorPage::applyTexts() {
  const QString locale = instance_.locale().value();
  const TextSizeScale& textSize = instance_.textSizeScale();
  noDeviceTitle_->setText(zrTr(locale, u"No Device Connected"));
  noDeviceTitle_->setFont(sourceFont(locale, textSize.size(TextSizeScale::Step::s22)));
  const QString hint = connectionRestartHint(locale);
  const QFont size20 = sourceFont(locale, textSize.size(TextSizeScale::Step::s20));
  noDeviceHint_->setText(hint);
  noDeviceHint_->setFont(size20);
  if (connectingTitle_ != nullptr) applyConnectingTexts();
  if (firmwareView_ != nullptr) firmwareView_->applyTexts();
  if (tips_ != nullptr) tips_->applyTexts();
}

void DeviceConnectorPage::applyConnectingTexts() {
  const QString locale = instance_.locale().value();
  const QFont size20 = sourceFont(locale, instance_.textSizeScale().size(TextSizeScale::Step::s20));
  connectingTitle_->setText(zrTr(locale, u"Device Connected"));
  connectingTitle_->setFont(size20);
}
