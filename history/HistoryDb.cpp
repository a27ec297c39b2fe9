#include "HistoryDb.h"

// Implementation to follow.
