#pragma once
// The application's entry point, run once by every window's instance.
//
// The main window's instance restores the window size from the preferences
// (default and minimum 1400 x 740), applies the stored language, shows the
// window when it is ready and returns the root widget, whose home page is
// the connection page. The first argument "multi_window" marks a settings
// window's instance.
//
// Threads: GUI thread only.

#include <QLocale>
#include <QString>

class QWidget;

namespace zr {
class Instance;
class Navigator;
}  // namespace zr

inline constexpr double kMinimumWindowWidth = 1400.0;
inline constexpr double kMinimumWindowHeight = 740.0;
inline constexpr const char* kMultiWindowArgument = "multi_window";

// The root widget to host, owned by the caller; null for a settings window
// whose creation text does not read.
QWidget* zrMain(zr::Instance& instance);

// The locale name of the stored language ("ja", "zh_CN"), or the system's
// when none is stored.
QString startLocaleName(zr::Instance& instance, const QLocale& system = QLocale::system());

// The main window's navigator (fails before the root widget was built).
zr::Navigator& navigatorKey(zr::Instance& instance);
