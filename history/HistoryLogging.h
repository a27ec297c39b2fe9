#pragma once

#include <QLoggingCategory>

// vospa.history: the history database and the queue of rows waiting for it. Failed statements
// are warnings; decisions (a row queued, a queued row written or dropped) are debug messages,
// off unless asked for with QT_LOGGING_RULES="vospa.history.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
