#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

// Byte ring for exactly one writer thread and one reader thread. Neither side ever locks or
// allocates, so the capture callback can push into it without risking a glitch; the storage is
// allocated once, up front.
class SpscByteRing {
public:
    // `capacity` is rounded up to a power of two so positions wrap with a mask.
    explicit SpscByteRing(std::size_t capacity) {
        std::size_t size = 1;
        while (size < capacity) size <<= 1;
        m_size = size;
        m_mask = size - 1;
        m_data = std::make_unique<char[]>(size);
    }

    SpscByteRing(const SpscByteRing&) = delete;
    SpscByteRing& operator=(const SpscByteRing&) = delete;

    std::size_t capacity() const { return m_size; }

    // Writer side. Copies as much of `bytes` as fits and returns how much that was.
    std::size_t push(const char* bytes, std::size_t count) {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, m_size - (head - tail));
        copyIn(head, bytes, n);
        m_head.store(head + n, std::memory_order_release);
        return n;
    }

    // Reader side. Bytes ready to pop.
    std::size_t available() const {
        return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_relaxed);
    }

    // Reader side. Copies up to `count` bytes out and returns how many.
    std::size_t pop(char* out, std::size_t count) {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, head - tail);
        const std::size_t at = tail & m_mask;
        const std::size_t first = std::min(n, m_size - at);
        std::memcpy(out, m_data.get() + at, first);
        std::memcpy(out + first, m_data.get(), n - first);
        m_tail.store(tail + n, std::memory_order_release);
        return n;
    }

private:
    void copyIn(std::size_t head, const char* bytes, std::size_t n) {
        const std::size_t at = head & m_mask;
        const std::size_t first = std::min(n, m_size - at);
        std::memcpy(m_data.get() + at, bytes, first);
        std::memcpy(m_data.get(), bytes + first, n - first);
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
    // Positions grow without wrapping (size_t does not overflow in practice); head - tail is the
    // fill level. Kept on separate cache lines so the two threads do not share one.
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};
