/*
 * Defines lcApp; QtWarningMsg leaves its debug and info output off unless logging rules enable it.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "vospa.app", QtWarningMsg)
