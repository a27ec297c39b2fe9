/*
 * Builds interleaved 16-bit stereo test tones whose phase follows the absolute sample index, so
 * consecutive calls join without a jump.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Interleaved 16-bit stereo sine, the same on both channels, continuous from sample `first`.
inline std::vector<std::int16_t> writerTone(std::int64_t first, std::int64_t frames,
                                            double hz = 440.0, double amplitude = 0.5,
                                            int rate = 44100) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * hz * double(first + i) / rate);
        // Scaled to 32767 and rounded: amplitude 0.5 gives a peak of lround(16383.5) = 16384.
        const auto s = std::int16_t(std::lround(x * 32767));
        out[std::size_t(i) * 2] = s;
        out[std::size_t(i) * 2 + 1] = s;
    }
    return out;
}
