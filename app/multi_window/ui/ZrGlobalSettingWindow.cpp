/*
 * Builds and runs the content of one settings window: a themed page with a title bar and close
 * cross, and a body chosen by window kind from models passed in at creation, inside a navigator.
 * It serves the main window's calls: locale changes, the device handle (borrowed into this
 * instance's device manager), JSON snapshots that replace the models and emit modelRefreshed, and
 * user slot names laid over the reloaded catalogue. Escape on the top-level widget and the close
 * cross both end the window through closeWindow. The destructor removes the method handler, so
 * later calls wait in the service instead of reaching a destroyed widget.
 */
#include "multi_window/ui/ZrGlobalSettingWindow.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "common/l10n/localizations.h"
#include "common/style/ui/SourceFont.h"
#include "common/usb_tools/ZrDevice.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "main/MyApp.h"
#include "model/ZrJsonForm.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/MultiWindowService.h"
#include "pages/main_window/preset_settings/PresetSettingsbody.h"
#include "pages/settings/about/ZrAboutBody.h"
#include "pages/settings/global_eq/ZrEQSettingBody.h"
#include "pages/settings/global_fw_update/ZrFWUpdateBody.h"
#include "pages/settings/global_settings/ZrGlobalSettingsBody.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "services/PlatformServices.h"
#include "services/WebPages.h"
#include "services/WindowManager.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/ui/ImageButton.h"

namespace {

using Json = nlohmann::ordered_json;

// A handle as the main window writes it: lower-case hex, no prefix, at most
// 64 bits, not zero.
std::optional<quintptr> handleFromText(const QString& text) {
  // One to sixteen lower-case hex digits: "7f3a10" passes, while "0x7f", "7F" and "" do not.
  static const QRegularExpression form(QStringLiteral("^[0-9a-f]{1,16}$"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok, 16);
  // Zero is rejected. On a 32-bit build, values above the pointer range, e.g. "100000000", are
  // rejected too.
  if (!ok || value == 0 || value > std::numeric_limits<quintptr>::max()) return std::nullopt;
  return static_cast<quintptr>(value);
}

QStringList namesFrom(const Json& array) {
  // Errors are thrown rather than returned so overrideNames handles bad text and bad shape in one
  // catch.
  if (!array.is_array()) throw ZrJsonFormError("the names are not a list");
  QStringList names;
  for (const Json& name : array) {
    if (!name.is_string()) throw ZrJsonFormError("a name is not a text");
    names << QString::fromStdString(name.get<std::string>());
  }
  return names;
}

}  // namespace

ZrGlobalSettingWindow::ZrGlobalSettingWindow(zr::Instance& instance, WindowKey windowKey, QString title,
                                             Models models, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      windowKey_(windowKey),
      title_(std::move(title)),
      models_(std::move(models)) {
  // The theme follows the instance's locale at construction.
  MyApp::applyTheme(*this, instance_.locale().value());
  // The pages open no menus, and under a style sheet the toolkit's text
  // fields would draw the platform's white field instead of none.
  setStyleSheet(QString());

  auto* page = new QWidget;
  // The theme's palette with the page's own background.
  QPalette pagePalette = palette();
  // Only the page's background colour differs from the themed palette.
  pagePalette.setColor(QPalette::Window, QColor::fromRgba(kPageColour));
  page->setPalette(pagePalette);
  page->setAutoFillBackground(true);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);

  // The title bar: the title centred on the window, the close cross at the
  // right end (a spacer as wide at the left keeps the title centred).
  auto* bar = new QWidget;
  bar->setFixedHeight(kAppBarHeight);
  bar->setAutoFillBackground(true);
  QPalette barPalette = palette();
  barPalette.setColor(QPalette::Window, QColor::fromRgba(kAppBarColour));
  barPalette.setColor(QPalette::WindowText, QColor::fromRgba(kTitleColour));
  bar->setPalette(barPalette);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(kCloseMargin, 0, kCloseMargin, 0);
  barLayout->setSpacing(0);
  // A spacer as wide as the close button balances it, so the stretched label's centre is the bar's
  // centre.
  barLayout->addSpacing(kCloseSize);
  titleLabel_ = new QLabel(bar);
  titleLabel_->setAlignment(Qt::AlignCenter);
  barLayout->addWidget(titleLabel_, 1);
  closeButton_ = new ImageButton(crossIcon(kCloseSize, QColor::fromRgba(kTitleColour)), QSize(kCloseSize, kCloseSize), bar);
  closeButton_->setObjectName(QStringLiteral("closeWindow"));
  closeButton_->setFocusPolicy(Qt::NoFocus);
  // The cross goes through closeWindow, the same path Escape takes.
  connect(closeButton_, &QAbstractButton::clicked, this, &ZrGlobalSettingWindow::closeWindow);
  barLayout->addWidget(closeButton_, 0, Qt::AlignVCenter);
  pageLayout->addWidget(bar);

  auto* bodyHolder = new QWidget;
  auto* bodyLayout = new QVBoxLayout(bodyHolder);
  bodyLayout->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
  // The body is built after the bar, so the kind's models are already in models_.
  body_ = createBody(windowKey_);
  bodyLayout->addWidget(body_);
  pageLayout->addWidget(bodyHolder, 1);

  navigator_ = new zr::Navigator(page, this);
  // Installing the navigator on the instance lets routeCount tell whether a dialog covers the
  // page.
  zr::Navigator::install(instance_, navigator_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);

  retranslate();
  // Titles are set now and again on every locale change; the subscription ends with the window.
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { retranslate(); }));

  const PlatformServices& services = PlatformServices::of(instance_);
  if (services.has(PlatformServices::kMultiWindow)) {
    // Calls sent before this point, such as the main window's updateLocale, waited in the service
    // and arrive now.
    services.multiWindow().setMethodHandler(
        [this](const QString& method, const QString& argument, int) { handleMethodCallback(method, argument); });
  }
}

ZrGlobalSettingWindow::~ZrGlobalSettingWindow() {
  if (keyWindow_ && keyWindow_ != this) keyWindow_->removeEventFilter(this);
  // A reload still pending ends here: nothing is laid over it later.
  for (const auto& reload : catalogueReloads_) reload.cancel(QStringLiteral("the window closed"));
  const PlatformServices& services = PlatformServices::of(instance_);
  // With no handler, calls still queued for this window stay waiting in the service instead of
  // reaching this destroyed widget.
  if (services.has(PlatformServices::kMultiWindow)) services.multiWindow().setMethodHandler(nullptr);
}

void ZrGlobalSettingWindow::closeWindow() {
  const PlatformServices& services = PlatformServices::of(instance_);
  if (services.has(PlatformServices::kWindowManager)) {
    // Through the window manager when there is one; otherwise closing the top-level frame raises
    // its close event, which ends the window.
    services.windowManager().close();
  } else {
    window()->close();
  }
}

void ZrGlobalSettingWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Escape reaches the top-level widget when no control takes it (or
  // nothing has the focus): watch it there.
  if (keyWindow_ != window()) {
    if (keyWindow_) keyWindow_->removeEventFilter(this);
    keyWindow_ = window();
    keyWindow_->installEventFilter(this);
  }
}

bool ZrGlobalSettingWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == keyWindow_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A dialog or menu over the page closes first (or refuses to).
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && navigator_->routeCount() == 1) {
      closeWindow();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QWidget* ZrGlobalSettingWindow::createBody(WindowKey key) {
  switch (key) {
    case WindowKey::globalSettings:
      return new ZrGlobalSettingsBody(*this);
    case WindowKey::globalFW:
      return new ZrFWUpdateBody(instance_);
    case WindowKey::globalAbout:
      return new ZrAboutBody(instance_);
    case WindowKey::patchSettings:
      // A preset from the creation text becomes the instance's current preset before the body is
      // built.
      if (models_.preset) instance_.singletons().get<ZrModelPresetControl>().setCurrentPreset(models_.preset, 0);
      return new PresetSettingsbody(*this);
    case WindowKey::globalEQ:
      return createEQBody();
    case WindowKey::globalHistory:
      // No body for the history kind: it gets an empty widget.
      return new QWidget;
  }
  // Reached only for a value outside the enum.
  return new QWidget;
}

QWidget* ZrGlobalSettingWindow::createEQBody() {
  // A creation text without the EQ still gets a page, over the model's
  // defaults, until the main window relays the device's.
  if (!models_.eqModel) models_.eqModel.emplace();
  auto* body = new ZrEQSettingBody(instance_, ZrEQSettingBody::kWidth, ZrEQSettingBody::kHeight,
                                   [this]() -> ZrGlobalEQModel& { return *models_.eqModel; });
  connect(this, &ZrGlobalSettingWindow::modelRefreshed, body, &ZrEQSettingBody::refresh);
  // Only the EQ body hears about the device; deviceAvailable is emitted only when the handle
  // became current.
  connect(this, &ZrGlobalSettingWindow::deviceAvailable, body, [body] { body->setDevicePresent(true); });
  return body;
}

void ZrGlobalSettingWindow::retranslate() {
  const QString& locale = instance_.locale().value();
  QFont font = sourceFont(locale, kTitlePixels);
  font.setBold(true);
  titleLabel_->setFont(font);
  // title_ is a translation key, shown in the label and, when available, as the system title.
  const QString shown = zrTr(locale, title_);
  titleLabel_->setText(shown);
  const PlatformServices& services = PlatformServices::of(instance_);
  if (services.has(PlatformServices::kWindowManager)) services.windowManager().setTitle(shown);
}

void ZrGlobalSettingWindow::handleMethodCallback(const QString& method, const QString& argument) {
  if (method == QLatin1String("updateLocale")) {
    // Any other method name falls through and is ignored.
    instance_.locale().set(argument);
  } else if (method == QLatin1String("sendDeviceObject")) {
    receiveDevice(argument);
  } else if (method == QLatin1String("refreshUI")) {
    refresh(argument);
  } else if (method == QLatin1String("overrideIRName")) {
    overrideNames(argument, false);
  } else if (method == QLatin1String("overrideCloneName")) {
    overrideNames(argument, true);
  } else if (method == QLatin1String("pageNotOpened")) {
    // The page this window asked the main window to open (About's Know More).
    DialogHelper::showCopyable(instance_, web_pages::notOpened(instance_.locale().value(), argument));
  }
}

void ZrGlobalSettingWindow::receiveDevice(const QString& text) {
  qInfo().noquote() << QStringLiteral("decodedUser:") + text;
  const std::optional<quintptr> handle = handleFromText(text);
  if (!handle) {
    qCWarning(zrLog).noquote() << QStringLiteral("Not a device handle, ignored: ") + text;
    return;
  }
  const auto deviceHandle = reinterpret_cast<ZrDeviceHandle>(*handle);
  ZrDeviceManager& devices = ZrDeviceManager::of(instance_);
  // The main window sends the handle again at every raise and every new
  // window: a handle this window borrows already changes nothing.
  for (const auto& held : devices.devices()) {
    // The main window resends the handle after every raise and creation; an equal pointer already
    // held ends here.
    if (held->pointer() == deviceHandle) return;
  }
  auto device = std::make_shared<ZrDevice>(instance_, deviceHandle);
  // Borrowed: per the service's rules, only the main window disconnects the handle.
  devices.addBorrowedDevice(device);
  device_ = device;
  // The first handle stays the window's current device.
  if (devices.getCurrentDevice() == device) emit deviceAvailable();
}

void ZrGlobalSettingWindow::refresh(const QString& text) {
  try {
    // Parse errors, wrong shapes and model errors all land in the catch below and leave the models
    // untouched.
    const Json decoded = Json::parse(text.toStdString());
    switch (windowKey_) {
      case WindowKey::globalSettings:
        models_.globalData = GlobalDataStructFromJson(decoded);
        break;
      case WindowKey::globalEQ:
        // The main window sends EQ and preset snapshots as JSON strings holding the model's own
        // JSON.
        if (!decoded.is_string()) throw ZrJsonFormError("the EQ snapshot is not a text");
        models_.eqModel = ZrGlobalEQModel::fromJson(decoded.get<std::string>());
        break;
      case WindowKey::patchSettings: {
        if (!decoded.is_string()) throw ZrJsonFormError("the preset snapshot is not a text");
        auto preset = std::make_shared<ZrModelPreset>(ZrModelPreset::fromJson(decoded.get<std::string>()));
        // The preset is made current before being stored, as when the body was created.
        instance_.singletons().get<ZrModelPresetControl>().setCurrentPreset(preset, 0);
        models_.preset = std::move(preset);
        break;
      }
      case WindowKey::globalFW:
      case WindowKey::globalAbout:
      case WindowKey::globalHistory:
        // Kinds without a snapshot return without emitting modelRefreshed.
        return;
    }
  } catch (const std::exception& error) {
    qCWarning(zrLog).noquote() << QStringLiteral("refreshUI ignored: ") + QString::fromUtf8(error.what());
    return;
  }
  // Emitted only after a snapshot was decoded and stored.
  emit modelRefreshed();
}

void ZrGlobalSettingWindow::overrideNames(const QString& text, bool clones) {
  QStringList names;
  try {
    names = namesFrom(Json::parse(text.toStdString()));
  } catch (const std::exception& error) {
    qCWarning(zrLog).noquote() << QStringLiteral("Slot names ignored: ") + QString::fromUtf8(error.what());
    return;
  }
  qInfo().noquote() << names;
  // Earlier names go with the reload; the names are laid over the fresh
  // catalogue once it is in, never waited for here.
  ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // Finished reloads are dropped so the list keeps only pending ones, which the destructor
  // cancels.
  std::erase_if(catalogueReloads_, [](const zr::Future<zr::Done>& reload) { return reload.isDone(); });
  catalogueReloads_.push_back(catalogue.onInit());
  (clones ? cloneNames_ : irNames_) = names;
  catalogueReloads_.back().then([this](const zr::Future<zr::Done>::Outcome& outcome) {
    // A failed or cancelled reload lays no names over the catalogue.
    if (!outcome.ok()) return;
    ZrModelManagerCenter& loaded = instance_.singletons().get<ZrModelManagerCenter>();
    if (irNames_) loaded.overrideIRAlgorithmNames(*irNames_);
    if (cloneNames_) loaded.overrideCloneAlgorithmNames(*cloneNames_);
    emit namesOverridden();
  });
}
