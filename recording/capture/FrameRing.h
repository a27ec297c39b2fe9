#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

// Ring of audio frames for exactly one writer thread and one reader thread. Neither side ever
// locks or allocates, so the capture callback can push into it without risking a glitch; the
// storage is allocated once, up front.
//
// It moves whole frames only: its capacity is a number of frames and every push stores whole
// frames, so a frame size that does not divide the storage (3 or 6 bytes, say) can never leave
// half a frame behind and shift every later sample onto the wrong channel.
class FrameRing {
public:
    FrameRing(std::size_t frameBytes, std::size_t capacityFrames)
        : m_frameBytes(std::max<std::size_t>(1, frameBytes)),
          m_capacity(std::max<std::size_t>(1, capacityFrames)),
          m_data(std::make_unique<char[]>(m_frameBytes * m_capacity)) {}

    FrameRing(const FrameRing&) = delete;
    FrameRing& operator=(const FrameRing&) = delete;

    std::size_t frameBytes() const { return m_frameBytes; }
    std::size_t capacityFrames() const { return m_capacity; }

    // Writer side. Stores all `frames` frames of `bytes`, or as many whole frames as fit, and
    // returns how many that was.
    std::size_t push(const char* bytes, std::size_t frames) {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t n = std::min(frames, m_capacity - (head - tail));
        const std::size_t at = head % m_capacity;
        const std::size_t first = std::min(n, m_capacity - at);
        std::memcpy(m_data.get() + at * m_frameBytes, bytes, first * m_frameBytes);
        std::memcpy(m_data.get(), bytes + first * m_frameBytes, (n - first) * m_frameBytes);
        m_head.store(head + n, std::memory_order_release);
        return n;
    }

    // Writer side. Frames a push can store now (at least this many: the reader may free more).
    std::size_t room() const {
        return m_capacity - (m_head.load(std::memory_order_relaxed) -
                             m_tail.load(std::memory_order_acquire));
    }

    // Reader side. Frames ready to pop.
    std::size_t available() const {
        return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_relaxed);
    }

    // Reader side. Copies up to `maxFrames` frames into `out` and returns how many.
    std::size_t pop(char* out, std::size_t maxFrames) {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t n = std::min(maxFrames, head - tail);
        const std::size_t at = tail % m_capacity;
        const std::size_t first = std::min(n, m_capacity - at);
        std::memcpy(out, m_data.get() + at * m_frameBytes, first * m_frameBytes);
        std::memcpy(out + first * m_frameBytes, m_data.get(), (n - first) * m_frameBytes);
        m_tail.store(tail + n, std::memory_order_release);
        return n;
    }

private:
    const std::size_t m_frameBytes;
    const std::size_t m_capacity;
    const std::unique_ptr<char[]> m_data;
    // Frame counts that grow without wrapping (size_t does not overflow in practice); head - tail
    // is the fill level. Kept on separate cache lines so the two threads do not share one.
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};
