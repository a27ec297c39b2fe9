#pragma once

#include <array>
#include <cstdint>

// Counts captured frames against the clock, so that audio the system never delivered is noticed:
// the program or the sound server stopped for a while, the machine was suspended, the server's
// buffer (about 24 s) overflowed while the program was not reading. None of these tells the
// client anything; the capture simply has fewer frames than the time that passed.
//
// The deficit (frames the elapsed time should have brought, less those that came) has a steady
// part, the latency of the audio path, that jitters with each delivery; the meter follows it as
// its baseline, slowly enough that a device clock a little slower than the system's is absorbed,
// and counts a jump of more than `threshold` frames above it as a gap. After a stall the backlog
// may arrive over the following moments (in bursts, or as fast as the consumer takes it), so a
// jump is only settled, and measured at the smallest deficit seen, once the deficit has stopped
// falling for `settle` nanoseconds; audio that still comes in a while after that (a consumer that
// takes the backlog more slowly than real time for a moment) is given back to that gap.
//
// Used by the capture thread alone while the take runs, and read after that thread has stopped:
// no locks, no allocation.
class GapMeter {
public:
    struct Gap {
        std::int64_t atNs = 0;    // clock time of the last delivery before the gap
        std::int64_t frames = 0;  // audio missing
    };
    // Gaps kept for the report; further ones are only added to the total.
    static constexpr int kMaxGaps = 16;

    GapMeter(int sampleRate, std::int64_t thresholdFrames, std::int64_t settleNs);

    // The stream runs from `nowNs` on.
    void begin(std::int64_t nowNs);
    // `frames` more frames came in at `nowNs` (silence the system reported as such counts: it
    // keeps the time).
    void delivered(std::int64_t frames, std::int64_t nowNs);
    // The stream ended at `nowNs`: settles a pending jump, and counts a stall that lasted until
    // the end.
    void end(std::int64_t nowNs);

    std::int64_t lostFrames() const { return m_lost; }
    int gapCount() const { return m_gapCount; }
    // The first min(gapCount(), kMaxGaps) gaps, in order.
    const Gap& gap(int index) const { return m_gaps[std::size_t(index)]; }

private:
    std::int64_t deficitAt(std::int64_t nowNs) const;
    void settle();
    void record(std::int64_t atNs, std::int64_t frames);
    void giveBack(std::int64_t frames);

    const int m_rate;
    const std::int64_t m_threshold;
    const std::int64_t m_settleNs;

    std::int64_t m_startNs = 0;
    std::int64_t m_received = 0;
    std::int64_t m_baseline = 0;
    std::int64_t m_lastDeliveryNs = 0;
    bool m_running = false;
    bool m_haveBaseline = false;

    // A jump seen and not yet settled.
    bool m_suspect = false;
    std::int64_t m_suspectAtNs = 0;
    std::int64_t m_suspectMin = 0;
    std::int64_t m_settleAtNs = 0;

    std::int64_t m_lost = 0;
    int m_gapCount = 0;
    // The last gap, which audio arriving late may still shrink until m_correctUntilNs.
    std::int64_t m_lastGapFrames = 0;
    std::int64_t m_correctUntilNs = 0;
    std::array<Gap, kMaxGaps> m_gaps{};
};

// Nanoseconds of a clock that keeps running while the machine is suspended (so a suspend shows
// as the gap it is) and never jumps with the wall clock.
std::int64_t captureClockNs();
