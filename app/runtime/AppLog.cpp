/*
 * Defines the zrLog logging category under the name "zr".
 */
#include "runtime/AppLog.h"

Q_LOGGING_CATEGORY(zrLog, "zr")
