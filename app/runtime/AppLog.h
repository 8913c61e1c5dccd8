#pragma once
// The application's own warnings: what it noticed and handled (a reply it
// could not read, a write the library refused, a file it could not write),
// logged under the category "zr". Qt's own warnings come under other
// categories; the GUI test programs fail on those.
//
// Threads: any.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(zrLog)
