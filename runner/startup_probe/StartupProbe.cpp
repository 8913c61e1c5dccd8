#include "StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

constexpr int kSettleMs = 1000;

qint64 nowNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<StartupProbe> StartupProbe::fromEnvironment(QWidget& window) {
  bool ok = false;
  const qint64 launchNs = qEnvironmentVariable("ZR_STARTUP_PROBE").toLongLong(&ok);
  if (!ok || launchNs <= 0) return nullptr;
  return std::unique_ptr<StartupProbe>(new StartupProbe(window, launchNs));
}

StartupProbe::StartupProbe(QWidget& window, qint64 launchNs) : window_(window), launchNs_(launchNs) {
  // The native window is made when the widget is first shown, so watch its
  // events from the application: the first expose is the moment the window
  // system has mapped it and asks for pixels.
  qApp->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
  if (!mapped_ && event->type() == QEvent::Expose && watched == window_.windowHandle() &&
      window_.windowHandle()->isExposed()) {
    mapped_ = true;
    qApp->removeEventFilter(this);
    std::fprintf(stderr, "startup mapped-ms %.1f\n", static_cast<double>(nowNs() - launchNs_) / 1e6);
    std::fflush(stderr);
  }
  return QObject::eventFilter(watched, event);
}

void StartupProbe::ready() {
  if (std::exchange(ready_, true)) return;
  QTimer::singleShot(kSettleMs, this, [] {
    std::fprintf(stderr, "startup rss-kib %lld\n", static_cast<long long>(residentKib()));
    std::fflush(stderr);
    // exit(), not quit(): quit() asks the windows to close, which the program
    // may answer with its own close flow.
    QCoreApplication::exit(0);
  });
}

qint64 residentKib() {
#ifdef __linux__
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
#endif
  return -1;
}
