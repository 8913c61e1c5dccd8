#include "main/MyApp.h"

#include <QPalette>
#include <QVBoxLayout>

#include "common/Task/ui/ImportDialogsUi.h"
#include "common/l10n/QtTranslations.h"
#include "common/style/ui/SourceFont.h"
#include "pages/device_connection/ZrDeviceConnector.h"
#include "runtime/Instance.h"
#include "runtime/ui/AfterFirstPaint.h"
#include "runtime/ui/Navigator.h"
#include "services/PlatformServices.h"
#include "services/WindowManager.h"
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"

MyApp::MyApp(zr::Instance& instance, const QString& locale, QWidget* parent)
    : QWidget(parent), instance_(instance), locale_(locale) {
  // A language without a table reads English key by key (zrTr's fallback).
  instance_.locale().set(locale);
  // Qt's own dialogs and menus follow the main window's language; the
  // settings windows are told it.
  zr::installQtTranslations(instance_);
  PlatformServices::of(instance_).windowManager().setTitle(QString::fromLatin1(kTitle));
  applyPaletteAndFont(*this, locale_);
  // Menus open on a click, after the first frame; their style sheet waits
  // for that frame too, as Qt polishes every widget under a style sheet.
  zr::afterFirstPaint(*this, instance_.timers(), [this] { applyMenuTheme(*this, locale_); });

  home_ = new DeviceConnectorPage(instance_);
  navigator_ = new zr::Navigator(home_, this);
  zr::Navigator::install(instance_, navigator_);
  zr::installImportDialogs(instance_);
  zr::installDialogSeam(instance_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(navigator_);
}

namespace {

QString cssColour(QRgb argb) { return QColor(argb).name(QColor::HexRgb); }

}  // namespace

void MyApp::applyTheme(QWidget& root, const QString& locale) {
  applyPaletteAndFont(root, locale);
  applyMenuTheme(root, locale);
}

void MyApp::applyPaletteAndFont(QWidget& root, const QString& locale) {
  const QColor page(kPageColour);
  const QColor text(kTextColour);
  QPalette palette;
  palette.setColor(QPalette::Window, page);
  palette.setColor(QPalette::Base, page);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::ButtonText, text);
  root.setPalette(palette);
  root.setAutoFillBackground(true);
  root.setFont(sourceFont(locale, 14));
}

void MyApp::applyMenuTheme(QWidget& root, const QString& locale) {
  // Menus are windows of their own: a style sheet reaches them, a palette or
  // a font set here would not.
  QStringList families;
  for (const QString& family : sourceFontFamilies(locale)) families << '"' + family + '"';
  const QString menu = QStringLiteral("background: %1; color: %2; font-family: %3; font-size: %4px;")
                           .arg(cssColour(kMenuColour), cssColour(kTextColour), families.join(QStringLiteral(", ")))
                           .arg(kMenuFontPixels);
  root.setStyleSheet(QStringLiteral("QMenu { %1 } QMenu::item { %1 }").arg(menu));
}
