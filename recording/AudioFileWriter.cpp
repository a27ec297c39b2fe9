#include "AudioFileWriter.h"

// Implementation to follow.
