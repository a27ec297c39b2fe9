/*
 * Implements the silence watch: start() clears the state, then feed() adds up silent time until it
 * reaches kWindowMs and raises the warning once. The first audible peak ends the watch, clearing
 * the warning if it was raised.
 */
#include "SilenceWatch.h"

#include "ControlLogging.h"

#include <cmath>

namespace {
bool audible(float linear) {
    // A zero peak counts as silent without reaching log10(0). A peak of 0.001 gives exactly -60
    // dB, which is not above the threshold, so it is still silent.
    return linear > 0.0f && 20.0 * std::log10(double(linear)) > SilenceWatch::kThresholdDb;
}
}  // namespace

void SilenceWatch::start() {
    m_silentMs = 0;
    m_heard = false;
    m_warning = false;
}

bool SilenceWatch::feed(float left, float right, qint64 elapsedMs) {
    if (m_heard) return false;
    if (audible(left) || audible(right)) {
        m_heard = true;
        if (!m_warning) return false;
        m_warning = false;
        qCDebug(lcControl) << "sound arrived: silence warning cleared";
        return true;
    }
    m_silentMs += elapsedMs;
    if (m_warning || m_silentMs < kWindowMs) return false;
    m_warning = true;
    qCDebug(lcControl) << "no sound for" << m_silentMs << "ms: silence warning raised";
    return true;
}
