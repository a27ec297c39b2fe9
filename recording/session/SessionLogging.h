#pragma once

#include <QLoggingCategory>

// vospa.recording: the engine and its recording and preview sessions. Faults are warnings,
// decisions debug; quiet unless asked for with QT_LOGGING_RULES="vospa.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcRecording)
