/*
 * Defines both logging categories, showing only warnings and worse by default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcRecording, "vospa.recording", QtWarningMsg)
Q_LOGGING_CATEGORY(lcControl, "vospa.control", QtWarningMsg)
