#include "MixAlignment.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr std::int64_t kNsPerMs = 1000000;

// Before the mix begins nothing leaves either side, so the difference of the fills stays the same
// but for how old each side's latest piece was when it came. One pass may catch a piece that is
// late by most of its length; the mean of the middle half of all the passes since both began is
// the difference, and a late piece or two fall outside it.
double startDifference(std::vector<double> diffs) {
    std::sort(diffs.begin(), diffs.end());
    const std::size_t from = diffs.size() / 4;
    const std::size_t to = diffs.size() - from;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += diffs[i];
    return sum / double(to - from);
}
}  // namespace

MixAlignment::MixAlignment(int sampleRate) : m_rate(std::max(1, sampleRate)) {}

void MixAlignment::padSide(Steps& steps, int side, double frames) {
    const auto n = std::int64_t(std::llround(frames));
    if (n > 0) steps.pad[std::size_t(side)] += n;
}

void MixAlignment::resetCorrection() {
    // The sides are together again; what the integral learned of the clocks still holds.
    m_error = 0.0;
    m_compensation = std::clamp(kIntegral * m_integral, -kMaxCompensation, kMaxCompensation);
    m_aheadSinceNs = {};
}

MixAlignment::Steps MixAlignment::update(std::int64_t nowNs, const std::array<Side, 2>& sides) {
    Steps steps;
    const double diff = sides[0].fill - sides[1].fill;  // > 0: the first side is ahead
    auto ms = [&](std::int64_t since) { return (nowNs - since) / kNsPerMs; };

    if (!m_aligned) {
        const bool both = sides[0].started && sides[1].started;
        if (both) m_startDiffs.push_back(diff);
        if (both && ms(std::max(sides[0].firstDataNs, sides[1].firstDataNs)) < kStartSettleMs &&
            !sides[0].lost && !sides[1].lost)
            return steps;
        if (!both) {
            const int begun = sides[0].started ? 0 : sides[1].started ? 1 : -1;
            if (begun < 0) return steps;
            const bool otherLost = sides[std::size_t(1 - begun)].lost;
            if (!otherLost && ms(sides[std::size_t(begun)].firstDataNs) < kStartWaitMs)
                return steps;
        }
        // The side that began later gets the silence it missed, before its first audio.
        const double start = both ? startDifference(std::exchange(m_startDiffs, {})) : diff;
        steps.padBefore[start > 0 ? 1 : 0] = std::int64_t(std::llround(std::abs(start)));
        m_aligned = true;
        m_lastUpdateNs = nowNs;
        resetCorrection();
        steps.mixing = true;
        return steps;
    }
    steps.mixing = true;
    const double dt = std::clamp(double(nowNs - m_lastUpdateNs) / 1e9, 0.0, 1.0);
    m_lastUpdateNs = nowNs;

    const double jump = double(kJumpMs) * m_rate / 1000.0;
    const int behind = diff > 0 ? 1 : 0;
    const int ahead = 1 - behind;
    const Side& late = sides[std::size_t(behind)];
    const Side& early = sides[std::size_t(ahead)];
    const double gap = std::abs(diff);

    if (late.lost || early.lost) {
        // One side is gone: the other alone sets the time, and the gone one is silence.
        if (late.lost) padSide(steps, behind, gap);
        resetCorrection();
        m_compensation = 0.0;
        return steps;
    }
    if (gap > jump && ms(late.lastDataNs) >= kStallMs) {
        padSide(steps, behind, gap);
        resetCorrection();
        return steps;
    }
    if (gap > jump && ms(late.lastDataNs) < kStallMs) {
        std::int64_t& since = m_aheadSinceNs[std::size_t(ahead)];
        if (since == 0) since = nowNs;
        if (ms(since) >= kJumpSettleMs) {
            steps.drop[std::size_t(ahead)] = std::int64_t(std::llround(gap));
            resetCorrection();
            return steps;
        }
    } else {
        m_aheadSinceNs = {};
    }

    if (ms(sides[0].lastDataNs) >= kQuietMs || ms(sides[1].lastDataNs) >= kQuietMs) return steps;
    if (gap > jump) return steps;
    m_error += (diff - m_error) * std::min(1.0, dt / kFilterSeconds);
    const double seconds = m_error / m_rate;
    // The integral stops where it alone would pass the limit, so it never winds up beyond it.
    m_integral = std::clamp(m_integral + seconds * dt, -kMaxCompensation / kIntegral,
                            kMaxCompensation / kIntegral);
    m_compensation = std::clamp(kProportional * seconds + kIntegral * m_integral, -kMaxCompensation,
                                kMaxCompensation);
    return steps;
}
