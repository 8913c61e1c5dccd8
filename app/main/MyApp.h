#pragma once
// The main window's root widget: the application shell with its dark theme,
// its title and its navigator, whose first route is the connection page.
//
// Threads: GUI thread only.

#include <QColor>
#include <QString>
#include <QWidget>

namespace zr {
class Instance;
class Navigator;
}  // namespace zr

class DeviceConnectorPage;

class MyApp final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Korvane II PRO";

  // The dark theme. Qt has no palette role for the text cursor or for menu
  // icons: the toolkit's text fields and menus draw them in these colours.
  static constexpr QRgb kPageColour = 0xFF050505;
  static constexpr QRgb kTextColour = 0xFFCCCCCC;
  static constexpr QRgb kMenuColour = 0xFF1D1E1F;
  static constexpr QRgb kMenuIconColour = 0xFFFFFFFF;
  static constexpr QRgb kTextCursorColour = 0xFFF4B755;
  static constexpr int kMenuFontPixels = 12;

  MyApp(zr::Instance& instance, const QString& locale, QWidget* parent = nullptr);

  // The dark theme on a window's root widget (settings windows too). The
  // main window takes its menus' part once its first frame is painted.
  static void applyTheme(QWidget& root, const QString& locale);

  const QString& startLocale() const { return locale_; }
  DeviceConnectorPage& home() const { return *home_; }
  zr::Navigator& navigator() const { return *navigator_; }

 private:
  static void applyPaletteAndFont(QWidget& root, const QString& locale);
  static void applyMenuTheme(QWidget& root, const QString& locale);

  zr::Instance& instance_;
  QString locale_;
  DeviceConnectorPage* home_ = nullptr;
  zr::Navigator* navigator_ = nullptr;
};
