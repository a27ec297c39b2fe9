/*
 * Defines the vospa.history logging category; only warnings and above print by default.
 */
#include "HistoryLogging.h"

Q_LOGGING_CATEGORY(lcHistory, "vospa.history", QtWarningMsg)
