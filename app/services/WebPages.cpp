/*
 * Opens web addresses through the instance's URL opener, logging the address when the opener
 * reports failure, and builds the localized dialog content that lets the user copy an address that
 * could not be opened.
 */
#include "services/WebPages.h"

#include <QDebug>
#include <QUrl>

#include "common/l10n/localizations.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace web_pages {

bool open(zr::Instance& window, const QString& address) {
  if (window.urlOpener().open(QUrl(address))) return true;
  qCWarning(zrLog).noquote() << QStringLiteral("Could not launch ") + address;
  return false;
}

zr::DialogSeam::Copyable notOpened(const QString& localeName, const QString& address) {
  return {
      .title = zrTr(localeName, u"Warning"),
      .text = zrTr(localeName, u"The web page could not be opened. You can copy its address:"),
      .copyable = address,
      .copyButton = zrTr(localeName, u"Copy"),
      .copied = zrTr(localeName, u"Copy Success"),
  };
}

}  // namespace web_pages
