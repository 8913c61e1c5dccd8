/*
 * open() hands an address to the launcher only after canOpen() accepts it: a launcher is set, the
 * address is valid and has a host, and its scheme is http or https in any letter case.
 */
#include "runtime/UrlOpener.h"

namespace zr {

UrlOpener::UrlOpener(Launch launch) : launch_(std::move(launch)) {}

bool UrlOpener::canOpen(const QUrl& url) const {
  if (!launch_ || !url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

bool UrlOpener::open(const QUrl& url) const { return canOpen(url) && launch_(url); }

}  // namespace zr
