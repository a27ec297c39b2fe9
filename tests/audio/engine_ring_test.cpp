// The frame ring between capture and encoder, and the fault record the recording threads share.
// Both run under ThreadSanitizer in scripts/test.sh.

#include "FaultRecord.h"
#include "FrameRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frame i of a test stream: every byte says which frame it belongs to and where in it it sits,
// so a shifted or torn frame shows.
std::vector<char> frames(std::size_t frameBytes, std::size_t first, std::size_t count) {
    std::vector<char> out(frameBytes * count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t b = 0; b < frameBytes; ++b)
            out[i * frameBytes + b] = char(((first + i) * 7 + b) & 0x7f);
    return out;
}

class FrameRingSizes : public testing::TestWithParam<std::size_t> {};

}  // namespace

// Frame sizes that divide no power of two (3 and 6 bytes: mono and stereo 24-bit) as well as the
// usual ones; a capacity of 5 frames makes every position wrap.
TEST_P(FrameRingSizes, StoresWholeFramesOnlyAndKeepsTheirOrderAcrossTheWrap) {
    const std::size_t fb = GetParam();
    FrameRing ring(fb, 5);
    EXPECT_EQ(ring.capacityFrames(), 5u);
    EXPECT_EQ(ring.frameBytes(), fb);
    std::vector<char> out(fb * 8);

    EXPECT_EQ(ring.push(frames(fb, 0, 3).data(), 3), 3u);
    EXPECT_EQ(ring.pop(out.data(), 2), 2u);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + std::ptrdiff_t(2 * fb)),
              frames(fb, 0, 2));
    // One frame held, four free: of six offered, four whole frames go in, the rest is refused.
    EXPECT_EQ(ring.push(frames(fb, 3, 6).data(), 6), 4u);
    EXPECT_EQ(ring.available(), 5u);
    EXPECT_EQ(ring.push(frames(fb, 99, 1).data(), 1), 0u);  // full: nothing, not part of a frame
    EXPECT_EQ(ring.pop(out.data(), 8), 5u);
    std::vector<char> expected = frames(fb, 2, 1);
    const std::vector<char> pushed = frames(fb, 3, 4);
    expected.insert(expected.end(), pushed.begin(), pushed.end());
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + std::ptrdiff_t(5 * fb)), expected);
    EXPECT_EQ(ring.available(), 0u);
    EXPECT_EQ(ring.pop(out.data(), 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(FrameBytes, FrameRingSizes, testing::Values(1, 3, 4, 6, 8),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::to_string(info.param) + "bytes";
                         });

// A producer and a consumer at uneven paces, as the capture callback and the encoder are: every
// frame arrives, whole and in order, even with 6-byte frames in a ring of 1000 frames (neither a
// power of two). Producer frames that do not fit are counted as dropped, never half stored.
TEST(FrameRingThreads, ConcurrentProducerAndConsumerKeepSampleOrder) {
    constexpr std::size_t kFrameBytes = 6;  // a 32-bit frame number and a 16-bit check
    constexpr std::uint32_t kFrames = 400'000;
    FrameRing ring(kFrameBytes, 1000);
    std::atomic<std::uint32_t> dropped{0};

    auto make = [](std::uint32_t n, char* at) {
        const std::uint16_t check = std::uint16_t(n * 40503u);
        std::memcpy(at, &n, 4);
        std::memcpy(at + 4, &check, 2);
    };
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::mt19937 rng(1);
        std::vector<char> batch(kFrameBytes * 300);
        std::uint32_t next = 0;
        for (int b = 0; next < kFrames; ++b) {
            const std::uint32_t n = std::min<std::uint32_t>(1 + rng() % 300, kFrames - next);
            for (std::uint32_t i = 0; i < n; ++i) make(next + i, batch.data() + i * kFrameBytes);
            // Mostly waits for room, as a keeping-up encoder allows; every tenth batch takes
            // what fits at once and drops the rest, as the capture callback does.
            std::size_t sent = ring.push(batch.data(), n);
            while (b % 10 != 0 && sent < n) {
                std::this_thread::yield();
                sent += ring.push(batch.data() + sent * kFrameBytes, n - sent);
            }
            dropped.fetch_add(std::uint32_t(n - sent));
            next += n;
        }
        done.store(true, std::memory_order_release);
    });

    std::mt19937 rng(2);
    std::vector<char> out(kFrameBytes * 257);
    std::uint32_t received = 0;
    std::uint32_t last = 0;
    bool first = true;
    bool ordered = true;
    bool whole = true;
    for (;;) {
        const bool finished = done.load(std::memory_order_acquire);
        const std::size_t got = ring.pop(out.data(), 1 + rng() % 257);
        for (std::size_t i = 0; i < got; ++i) {
            std::uint32_t n;
            std::uint16_t check;
            std::memcpy(&n, out.data() + i * kFrameBytes, 4);
            std::memcpy(&check, out.data() + i * kFrameBytes + 4, 2);
            if (check != std::uint16_t(n * 40503u)) whole = false;
            if (!first && n <= last) ordered = false;
            last = n;
            first = false;
            ++received;
        }
        if (got == 0 && finished) break;
    }
    producer.join();
    EXPECT_TRUE(whole) << "a frame arrived torn";
    EXPECT_TRUE(ordered) << "frames arrived out of order";
    EXPECT_EQ(received + dropped.load(), kFrames);
    EXPECT_GT(received, kFrames / 2);
}

// Several threads raise faults at once while others read: exactly one wins, and every reader sees
// either no fault or that one, with its own text.
TEST(FaultRecordThreads, FirstFaultWinsAndReadersSeeItWhole) {
    for (int round = 0; round < 20; ++round) {
        FaultRecord record;
        std::atomic<bool> go{false};
        std::atomic<int> winners{0};
        std::atomic<bool> torn{false};
        std::vector<std::thread> threads;
        const EngineErrorCode codes[] = {EngineErrorCode::DeviceLost, EngineErrorCode::WriteFailed,
                                         EngineErrorCode::Other};
        for (EngineErrorCode code : codes) {
            threads.emplace_back([&, code] {
                while (!go.load()) std::this_thread::yield();
                if (record.raise(code, QStringLiteral("fault %1").arg(int(code)))) ++winners;
            });
        }
        for (int r = 0; r < 2; ++r) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < 2000; ++i) {
                    const FaultRecord::Fault f = record.get();
                    if (f.code == 0 ? !f.text.isEmpty()
                                    : f.text != QStringLiteral("fault %1").arg(f.code))
                        torn = true;
                }
            });
        }
        go = true;
        for (auto& t : threads) t.join();
        EXPECT_EQ(winners.load(), 1);
        EXPECT_FALSE(torn.load());
        const FaultRecord::Fault f = record.get();
        EXPECT_TRUE(f);
        EXPECT_EQ(f.text, QStringLiteral("fault %1").arg(f.code));
        // A later fault never replaces the first.
        EXPECT_FALSE(record.raise(EngineErrorCode::DeviceLost, QStringLiteral("late")));
        EXPECT_EQ(record.get().text, f.text);
    }
}
