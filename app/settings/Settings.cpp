#include "Settings.h"

// Implementation to follow.
