#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Keeps the two sides of a mixed take on the same time line. Each encoder pass it is told how far
// each side has come (its fill: audio delivered and not yet mixed, in recording frames, plus the
// time since its last delivery, so that the size of the pieces a side comes in does not count)
// and answers with silence to put before a side, audio to drop from one, and how much to stretch
// the second side.
//
// - At the start the side that began later gets the silence it missed, once both have run for
//   kStartSettleMs, judged from all the passes since (one pass can catch a piece handed over late;
//   a start misjudged by it would be made up by bending the second side's pitch for seconds); a
//   side that has not started after kStartWaitMs is filled with silence from then on.
// - A side that stalls (no audio for kStallMs) while the other goes on gets silence for the time
//   missing, once it is more than kJumpMs behind, so the take's time stays true; a side that is
//   gone gets it at once. Audio a stalled side delivers late, after its time was filled, is
//   dropped once it has stayed kJumpMs ahead for kJumpSettleMs.
// - The two devices run on clocks of their own, which differ by up to a few tenths of a percent:
//   the second side is resampled a little faster or slower (at most kMaxCompensation), never by
//   dropping or repeating audio. How much is set from the difference of the fills, smoothed over
//   kFilterSeconds, by a proportional and an integral part: the integral learns a steady clock
//   difference and so leaves no lasting offset (0.1 % is followed within 10 ms, back to about
//   2 ms after 40 s); the proportional part is small, because the fills also wander while the
//   clocks agree (a sound server's delivery times move by tens of milliseconds over seconds on
//   PipeWire), and following that would bend the pitch of the second side back and forth.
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

    static constexpr int kStartSettleMs = 400;
    static constexpr int kStartWaitMs = 1000;
    static constexpr int kStallMs = 500;
    static constexpr int kJumpMs = 500;
    static constexpr int kJumpSettleMs = 1000;
    // A side this long without audio holds the clock correction where it is: what is missing is
    // a stall, not a clock.
    static constexpr int kQuietMs = 200;
    static constexpr double kFilterSeconds = 4.0;
    // Compensation per second of difference, and per second of difference lasting a second.
    static constexpr double kProportional = 0.107;
    static constexpr double kIntegral = 0.0044;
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
    double m_integral = 0.0;  // seconds of difference times seconds
    double m_compensation = 0.0;
    std::int64_t m_lastUpdateNs = 0;
    std::array<std::int64_t, 2> m_aheadSinceNs{};  // 0: not ahead by more than kJumpMs
    // The difference of the fills at each pass while both sides run and nothing is mixed yet.
    std::vector<double> m_startDiffs;
};
