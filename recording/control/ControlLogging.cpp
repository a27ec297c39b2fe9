/*
 * Defines the vospa.control logging category, which by default shows only warnings and worse.
 */
#include "ControlLogging.h"

Q_LOGGING_CATEGORY(lcControl, "vospa.control", QtWarningMsg)
