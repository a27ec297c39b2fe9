#include "InputMixer.h"

#include <algorithm>
#include <cmath>

InputMixer::InputMixer(int sampleRate)
    : m_release(1.0f - std::exp(-1.0f / (std::max(1, sampleRate) * kReleaseMs / 1000.0f))) {}

void InputMixer::Queue::consume(std::int64_t count) {
    readAt += std::size_t(count) * kChannels;
    // Moved to the front once the consumed part is the larger one: each sample is moved about
    // once, and the queue stays as large as the audio waiting in it.
    if (readAt >= samples.size()) {
        samples.clear();
        readAt = 0;
    } else if (readAt > samples.size() / 2) {
        samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(readAt));
        readAt = 0;
    }
}

void InputMixer::push(int side, const std::int16_t* frames, std::int64_t count) {
    if (count <= 0) return;
    auto& s = m_queues[std::size_t(side)].samples;
    s.insert(s.end(), frames, frames + count * kChannels);
}

void InputMixer::pad(int side, std::int64_t count) {
    if (count <= 0) return;
    auto& s = m_queues[std::size_t(side)].samples;
    s.resize(s.size() + std::size_t(count) * kChannels, 0);
}

void InputMixer::padBefore(int side, std::int64_t count) {
    if (count <= 0) return;
    Queue& q = m_queues[std::size_t(side)];
    q.samples.insert(q.samples.begin() + std::ptrdiff_t(q.readAt), std::size_t(count) * kChannels,
                     std::int16_t(0));
}

void InputMixer::drop(int side, std::int64_t count) {
    Queue& q = m_queues[std::size_t(side)];
    q.consume(std::min(count, q.frames()));
}

std::int64_t InputMixer::queued(int side) const {
    return m_queues[std::size_t(side)].frames();
}

std::int64_t InputMixer::mix(const std::int16_t** out) {
    return mixFrames(std::min(queued(0), queued(1)), out);
}

std::int64_t InputMixer::mixAll(const std::int16_t** out) {
    const std::int64_t count = std::max(queued(0), queued(1));
    for (int side = 0; side < kSides; ++side) pad(side, count - queued(side));
    return mixFrames(count, out);
}

std::int64_t InputMixer::mixFrames(std::int64_t count, const std::int16_t** out) {
    *out = nullptr;
    if (count <= 0) return 0;
    m_out.resize(std::size_t(count) * kChannels);
    const std::int16_t* a = m_queues[0].data();
    const std::int16_t* b = m_queues[1].data();
    constexpr int kCeilingSample = int(kCeiling * 32767);
    constexpr float kScale = 1.0f / 32768.0f;
    for (std::int64_t f = 0; f < count; ++f) {
        const int left = int(a[2 * f]) + int(b[2 * f]);
        const int right = int(a[2 * f + 1]) + int(b[2 * f + 1]);
        const int peak = std::max(std::abs(left), std::abs(right));
        if (m_gain == 1.0f && peak <= kCeilingSample) {
            // Nearly always: the sum fits and the limiter is at rest.
            m_out[std::size_t(2 * f)] = std::int16_t(left);
            m_out[std::size_t(2 * f + 1)] = std::int16_t(right);
            continue;
        }
        // Instant attack: the gain that brings this frame under the ceiling, if lower; then a
        // smooth return towards 1, which ends at 1 exactly.
        m_gain += (1.0f - m_gain) * m_release;
        if (m_gain > 0.9999f) m_gain = 1.0f;
        if (float(peak) * kScale * m_gain > kCeiling) m_gain = kCeiling / (float(peak) * kScale);
        m_out[std::size_t(2 * f)] = std::int16_t(std::lrint(float(left) * m_gain));
        m_out[std::size_t(2 * f + 1)] = std::int16_t(std::lrint(float(right) * m_gain));
    }
    m_queues[0].consume(count);
    m_queues[1].consume(count);
    *out = m_out.data();
    return count;
}
