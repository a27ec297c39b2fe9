#pragma once

#include <QLoggingCategory>

// Faults are logged as warnings, decisions at debug level; debug is off unless asked for with
// QT_LOGGING_RULES="vospa.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcRecording)  // vospa.recording: engine, sessions, writer
Q_DECLARE_LOGGING_CATEGORY(lcControl)    // vospa.control: start/stop/recover, the in-progress note
