/*
 * Defines the recording log category, which shows only warnings and above by default.
 */
#include "SessionLogging.h"

Q_LOGGING_CATEGORY(lcRecording, "vospa.recording", QtWarningMsg)
