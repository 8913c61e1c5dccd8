#pragma once
// Start-up measurement for scripts/startup.sh, honoured the same way by the
// program and by the bare comparison window: when ZR_STARTUP_PROBE holds the
// launch time (nanoseconds since the epoch, as `date +%s%N` gives it), the
// probe prints "startup mapped-ms <n>" to the standard error when the window
// is first exposed, and once the owner calls ready(), lets the window settle
// for a second, prints "startup rss-kib <n>" and ends the program. Without
// the variable nothing is made and nothing changes.
//
// Threads: GUI thread only.

#include <QObject>

#include <memory>

class QWidget;

class StartupProbe final : public QObject {
  Q_OBJECT

 public:
  // A probe on `window` when the variable asks for one, else null. Call it
  // before the window is shown.
  static std::unique_ptr<StartupProbe> fromEnvironment(QWidget& window);

  // The program has loaded what it shows: settle, report memory, quit.
  void ready();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StartupProbe(QWidget& window, qint64 launchNs);

  QWidget& window_;
  const qint64 launchNs_;
  bool mapped_ = false;
  bool ready_ = false;
};

// The process's resident set in KiB, or -1 where the platform does not say.
qint64 residentKib();
