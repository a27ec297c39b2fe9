#pragma once

#include <QLoggingCategory>

// vospa.control: start, stop and recovery of takes, the in-progress note. Faults are warnings,
// decisions debug.
Q_DECLARE_LOGGING_CATEGORY(lcControl)
