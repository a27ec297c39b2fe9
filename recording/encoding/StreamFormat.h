#pragma once

#include <cstdint>

namespace libZPlay {

// Stream-format codes as the window and the history know them.
enum TStreamFormat : std::int32_t {
    sfMp3 = 1,
    sfOgg = 2,
    sfWav = 3,
    sfPCM = 4,
    sfFLAC = 5,
    sfAacADTS = 8,
    sfAutodetect = 1000,
};

}  // namespace libZPlay
