#pragma once

#include <array>
#include <cstdint>

// Keeps the two sides of a mixed take on the same time line. Each encoder pass it is told how far
// each side has come (its fill: audio delivered and not yet mixed, in recording frames, plus the
// time since its last delivery, so that the size of the pieces a side comes in does not count)
// and answers with silence to put before a side, audio to drop from one, and how much to stretch
// the second side.
//
// - At the start the side that began later gets the silence it missed, once both have run for a
//   moment; a side that has not started after kStartWaitMs is filled with silence from then on.
// - A side that stalls (no audio for kStallMs) while the other goes on gets silence for the time
//   missing, once it is more than kJumpMs behind, so the take's time stays true; a side that is
//   gone gets it at once. Audio a stalled side delivers late, after its time was filled, is
//   dropped once it has stayed kJumpMs ahead for kJumpSettleMs.
// - The two devices run on clocks of their own, which differ by up to a few tenths of a percent:
//   the difference of the fills, smoothed over kFilterSeconds, sets how much the second side is
//   resampled faster or slower (at most kMaxCompensation), never by dropping or repeating audio.
//   A difference of d frames is worked off in about kCorrectionSeconds; a steady clock difference
//   r leaves the sides r * kCorrectionSeconds apart (4 ms for 0.1 %).
//
// Used by the encoder thread alone.
class MixAlignment {
public:
    struct Side {
        bool started = false;  // delivered at least once
        std::int64_t firstDataNs = 0;
        std::int64_t lastDataNs = 0;
        bool lost = false;  // gone for good
        double fill = 0.0;
    };
    struct Steps {
        // Silence after what a side holds (the time it stalled or has been gone), and silence
        // before it (at the start, the time before it began).
        std::array<std::int64_t, 2> pad{};
        std::array<std::int64_t, 2> padBefore{};
        std::array<std::int64_t, 2> drop{};
        // False until the start is aligned: nothing is mixed before.
        bool mixing = false;
    };

    static constexpr int kStartSettleMs = 200;
    static constexpr int kStartWaitMs = 1000;
    static constexpr int kStallMs = 500;
    static constexpr int kJumpMs = 500;
    static constexpr int kJumpSettleMs = 1000;
    // A side this long without audio holds the clock correction where it is: what is missing is
    // a stall, not a clock.
    static constexpr int kQuietMs = 200;
    static constexpr double kFilterSeconds = 1.0;
    static constexpr double kCorrectionSeconds = 4.0;
    static constexpr double kMaxCompensation = 0.005;

    explicit MixAlignment(int sampleRate);

    Steps update(std::int64_t nowNs, const std::array<Side, 2>& sides);

    // How much faster the second side is to be played out: 0.001 makes 1001 frames of 1000.
    double compensation() const { return m_compensation; }
    // The smoothed difference of the fills, first side minus second, in frames.
    double error() const { return m_error; }
    bool aligned() const { return m_aligned; }

private:
    void padSide(Steps& steps, int side, double frames);
    void resetCorrection();

    const double m_rate;
    bool m_aligned = false;
    double m_error = 0.0;
    double m_compensation = 0.0;
    std::int64_t m_lastUpdateNs = 0;
    std::array<std::int64_t, 2> m_aheadSinceNs{};  // 0: not ahead by more than kJumpMs
};
