#pragma once
// Opens web pages in the user's browser: only http and https addresses with
// a host, handed to the platform directly (no shell).
//
// Threads: GUI thread only.

#include <QUrl>

#include <functional>

namespace zr {

class UrlOpener {
 public:
  // `launch` hands a checked address to the platform (DesktopUrlLauncher in
  // the program, a recorder in tests); without one nothing can be opened.
  using Launch = std::function<bool(const QUrl&)>;

  UrlOpener() = default;
  explicit UrlOpener(Launch launch);

  bool canOpen(const QUrl& url) const;
  // False when the address is refused or the platform failed to open it.
  bool open(const QUrl& url) const;

 private:
  Launch launch_;
};

}  // namespace zr
