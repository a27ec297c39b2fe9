/*
 * Defines the vospa.encoding category, showing only warnings unless enabled.
 */
#include "EncodingLogging.h"

Q_LOGGING_CATEGORY(lcEncoding, "vospa.encoding", QtWarningMsg)
