#include "GapMeter.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {
// How quickly the baseline follows a deficit that grows slowly (a device clock slower than the
// system's): 1/kCreep of the difference per delivery, about ten seconds at twenty deliveries a
// second. A stall grows the deficit by its whole length at once and is caught before that.
constexpr std::int64_t kCreep = 256;
// How long after a gap was measured audio that still comes in counts against it. A backlog is
// handed over within seconds; much later, a lower deficit is the path's jitter.
constexpr std::int64_t kCorrectionNs = std::int64_t(30) * 1000000000;
}  // namespace

GapMeter::GapMeter(int sampleRate, std::int64_t thresholdFrames, std::int64_t settleNs)
    : m_rate(std::max(1, sampleRate)),
      m_threshold(std::max<std::int64_t>(1, thresholdFrames)),
      m_settleNs(std::max<std::int64_t>(0, settleNs)) {}

void GapMeter::begin(std::int64_t nowNs) {
    m_startNs = nowNs;
    m_lastDeliveryNs = nowNs;
    m_received = 0;
    m_running = true;
    m_haveBaseline = false;
    m_suspect = false;
}

std::int64_t GapMeter::deficitAt(std::int64_t nowNs) const {
    const std::int64_t elapsed = std::max<std::int64_t>(0, nowNs - m_startNs);
    // 128-bit free: elapsed / 1e9 * rate without losing the fraction, for takes of any length.
    const std::int64_t expected =
        (elapsed / 1000000000) * m_rate + (elapsed % 1000000000) * m_rate / 1000000000;
    return expected - m_received;
}

void GapMeter::record(std::int64_t atNs, std::int64_t frames) {
    m_lost += frames;
    if (m_gapCount < kMaxGaps) m_gaps[std::size_t(m_gapCount)] = Gap{atNs, frames};
    ++m_gapCount;
    m_lastGapFrames = frames;
}

void GapMeter::giveBack(std::int64_t frames) {
    const std::int64_t back = std::min(frames, m_lastGapFrames);
    if (back <= 0) return;
    m_lastGapFrames -= back;
    m_lost -= back;
    if (m_gapCount <= kMaxGaps) m_gaps[std::size_t(m_gapCount - 1)].frames -= back;
    // A gap that all came in after all was none.
    if (m_lastGapFrames == 0) --m_gapCount;
}

void GapMeter::settle() {
    const std::int64_t excess = m_suspectMin - m_baseline;
    if (excess > m_threshold) {
        record(m_suspectAtNs, excess);
        m_baseline += excess;
        m_correctUntilNs = m_settleAtNs + kCorrectionNs;
    }
    m_suspect = false;
}

void GapMeter::delivered(std::int64_t frames, std::int64_t nowNs) {
    if (!m_running) return;
    m_received += frames;
    const std::int64_t deficit = deficitAt(nowNs);
    if (!m_haveBaseline) {
        // The first audio comes after the path's start-up latency; a start that took longer than
        // a gap's worth is a gap at the start.
        m_haveBaseline = true;
        if (deficit > m_threshold) {
            record(m_startNs, deficit);
            m_baseline = 0;
        } else {
            m_baseline = deficit;
        }
        m_lastDeliveryNs = nowNs;
        return;
    }
    if (m_suspect) {
        // The backlog is still coming in (the deficit keeps falling): wait until it stops.
        if (deficit < m_suspectMin - m_threshold / 10) m_settleAtNs = nowNs + m_settleNs;
        m_suspectMin = std::min(m_suspectMin, deficit);
        if (nowNs >= m_settleAtNs) settle();
    } else if (deficit > m_baseline + m_threshold) {
        m_suspect = true;
        m_suspectAtNs = m_lastDeliveryNs;
        m_suspectMin = deficit;
        m_settleAtNs = nowNs + m_settleNs;
    } else if (deficit < m_baseline) {
        // Audio taken for lost that came in after all (a backlog handed over more slowly than
        // the gap was settled): the last gap was smaller.
        if (m_lastGapFrames > 0 && nowNs < m_correctUntilNs) giveBack(m_baseline - deficit);
        m_baseline = deficit;
    } else {
        m_baseline += (deficit - m_baseline) / kCreep;
    }
    m_lastDeliveryNs = nowNs;
}

void GapMeter::end(std::int64_t nowNs) {
    if (!m_running) return;
    m_running = false;
    if (m_suspect) settle();
    if (!m_haveBaseline) {
        // Nothing ever came: the whole take is missing, unless it was too short to tell.
        const std::int64_t deficit = deficitAt(nowNs);
        if (deficit > m_threshold) record(m_startNs, deficit);
        return;
    }
    const std::int64_t tail = deficitAt(nowNs) - m_baseline;
    if (tail > m_threshold) record(m_lastDeliveryNs, tail);
}

std::int64_t captureClockNs() {
#if defined(CLOCK_BOOTTIME)
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
#endif
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
