#include "icons/Icons.h"

// Implementation to follow.
