#pragma once

#include <QLoggingCategory>

// vospa.capture: inputs and capture streams. Faults are warnings, decisions debug; quiet unless
// asked for.
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
