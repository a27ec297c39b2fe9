#pragma once

#include <QLoggingCategory>

// vospa.app: the window and the program's start-up. Faults as warnings, decisions at debug.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
