#pragma once

#include <QLoggingCategory>

// vospa.encoding: the file writers. Faults are warnings, decisions debug; quiet unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcEncoding)
