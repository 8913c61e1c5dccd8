#pragma once
// The main window's root widget: the application shell with its dark theme,
// its title and its navigator, whose first route is the connection page.
//
// Threads: GUI thread only.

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

  MyApp(zr::Instance& instance, const QString& locale, QWidget* parent = nullptr);

  const QString& startLocale() const { return locale_; }
  DeviceConnectorPage& home() const { return *home_; }
  zr::Navigator& navigator() const { return *navigator_; }

 private:
  void applyTheme();

  zr::Instance& instance_;
  QString locale_;
  DeviceConnectorPage* home_ = nullptr;
  zr::Navigator* navigator_ = nullptr;
};
