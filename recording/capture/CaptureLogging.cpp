/*
 * Defines the capture logging category that the header declares.
 */
#include "CaptureLogging.h"

// QtWarningMsg keeps debug and info messages off until logging rules enable them.
Q_LOGGING_CATEGORY(lcCapture, "vospa.capture", QtWarningMsg)
