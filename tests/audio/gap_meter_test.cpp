// Counting captured frames against the clock: what a stall, a suspend or an overflowing server
// buffer costs is noticed and measured; the jitter of a real audio path, a device clock a little
// slower than the system's and a backlog that arrives late are not losses.

#include "GapMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kSecond = 1000 * kMs;

GapMeter makeMeter() {
    return GapMeter(kRate, kRate / 2, kSecond);  // a gap is 0.5 s or more, settled after 1 s
}

// Drives a meter the way a capture thread does: a delivery every `periodMs` of what the device
// produced since the last one, with the hooks below bending time and data.
struct Stream {
    GapMeter meter = makeMeter();
    std::int64_t now = 0;
    double produced = 0;   // frames the device has made so far
    double delivered = 0;  // frames handed over so far
    double clockScale = 1.0;  // the device's rate against the system clock
    std::mt19937 random{7};
    int jitterMs = 0;

    Stream() { meter.begin(0); }

    // Runs for `ms`, delivering everything as it comes.
    void run(std::int64_t ms, int periodMs = 50) {
        for (std::int64_t t = 0; t < ms; t += periodMs) {
            std::int64_t step = periodMs;
            if (jitterMs > 0) step += std::uniform_int_distribution<int>(-jitterMs, jitterMs)(random);
            step = std::max<std::int64_t>(1, step);
            advance(step);
            deliverAll();
        }
    }
    void advance(std::int64_t ms) {
        now += ms * kMs;
        produced += double(ms) * kRate / 1000.0 * clockScale;
    }
    void deliverAll() { deliver(produced - delivered); }
    void deliver(double frames) {
        const auto whole = std::int64_t(std::floor(delivered + frames) - std::floor(delivered));
        delivered += frames;
        meter.delivered(whole, now);
    }
    // Nothing is delivered for `ms`; what the device made meanwhile is lost except the last
    // `keptMs`, which arrives afterwards in `bursts` deliveries 100 ms apart (a server buffer
    // that overflowed, handed over as fast as the consumer takes it).
    void stall(std::int64_t ms, std::int64_t keptMs, int bursts = 3) {
        advance(ms);
        const double kept = double(std::min(keptMs, ms)) * kRate / 1000.0;
        const double lost = produced - delivered - kept;
        delivered += lost;  // never to arrive
        const double backlog = produced - delivered;
        for (int i = 0; i < bursts; ++i) {
            advance(100);
            deliver(backlog / bursts + double(100) * kRate / 1000.0);
        }
        deliverAll();
    }
    double lostSeconds() const { return double(meter.lostFrames()) / kRate; }
};

}  // namespace

TEST(GapMeter, AnEvenOrJitteryStreamLosesNothing) {
    for (int jitter : {0, 20, 45}) {
        SCOPED_TRACE("jitter " + std::to_string(jitter) + " ms");
        Stream s;
        s.jitterMs = jitter;
        s.run(60 * 1000);
        s.meter.end(s.now);
        EXPECT_EQ(s.meter.lostFrames(), 0);
        EXPECT_EQ(s.meter.gapCount(), 0);
    }
}

TEST(GapMeter, ADeviceClockSlowerThanTheSystemsIsNoLossEvenOverHours) {
    // 100 ppm is a poor crystal; eight hours of it would add up to almost three seconds.
    Stream s;
    s.clockScale = 1.0 - 100e-6;
    s.jitterMs = 20;
    s.run(8 * 3600 * 1000);
    s.meter.end(s.now);
    EXPECT_EQ(s.meter.gapCount(), 0) << s.lostSeconds() << " s counted as lost";
}

TEST(GapMeter, AStallIsMeasuredOnceTheLateBacklogHasArrived) {
    struct Case {
        const char* what;
        std::int64_t stallMs;
        std::int64_t keptMs;  // what the server kept and delivered late
        double lostSeconds;
        int bursts = 3;  // how many deliveries the backlog took
    };
    const Case cases[] = {
        {"program stopped a minute, server kept 24 s", 60000, 23800, 36.2},
        {"the same, the backlog taken over four seconds", 60000, 23800, 36.2, 40},
        {"server stopped 3 s, caught up fully", 3000, 3000, 0.0},
        {"suspend of ten minutes, nothing kept", 600000, 0, 600.0},
        {"hiccup of 0.3 s lost: within the jitter", 300, 0, 0.0},
        {"one second lost", 1000, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s;
        s.jitterMs = 15;
        s.run(5000);
        const std::int64_t stallStart = s.now;
        s.stall(c.stallMs, c.keptMs, c.bursts);
        s.run(5000);
        s.meter.end(s.now);
        EXPECT_NEAR(s.lostSeconds(), c.lostSeconds, 0.1);
        if (c.lostSeconds > 0) {
            ASSERT_EQ(s.meter.gapCount(), 1);
            // Dated at the last delivery before the stall.
            EXPECT_NEAR(double(s.meter.gap(0).atNs - stallStart) / kSecond, 0.0, 0.1);
        } else {
            EXPECT_EQ(s.meter.gapCount(), 0);
        }
    }
}

// After a stall the backlog may be taken in two goes with a pause between, longer than the meter
// waits to settle (the program busy with something else): what comes in after the settling still
// counts as arrived.
TEST(GapMeter, ABacklogTakenInTwoGoesIsNotCountedTwice) {
    Stream s;
    s.run(5000);
    s.advance(30000);  // stopped; the server kept the last 24 s
    const double kept = 24.0 * kRate;
    s.delivered += (s.produced - s.delivered) - kept;
    // Half of the backlog at once, then only real time for two seconds, then the rest.
    s.advance(50);
    s.deliver(kept / 2);
    for (int i = 0; i < 40; ++i) {
        s.advance(50);
        s.deliver(50.0 * kRate / 1000.0);
    }
    s.advance(50);
    s.deliverAll();
    s.run(5000);
    s.meter.end(s.now);
    EXPECT_NEAR(s.lostSeconds(), 6.0, 0.15);
    EXPECT_EQ(s.meter.gapCount(), 1);
}

TEST(GapMeter, GapsAreKeptInOrderAndAStallUntilTheEndCounts) {
    Stream s;
    s.run(2000);
    s.stall(2000, 0);
    s.run(3000);
    s.stall(5000, 1000);
    s.run(3000);
    // Nothing arrives for the last four seconds before the stream ends.
    s.advance(4000);
    s.meter.end(s.now);
    ASSERT_EQ(s.meter.gapCount(), 3);
    EXPECT_LT(s.meter.gap(0).atNs, s.meter.gap(1).atNs);
    EXPECT_LT(s.meter.gap(1).atNs, s.meter.gap(2).atNs);
    EXPECT_NEAR(double(s.meter.gap(0).frames) / kRate, 2.0, 0.1);
    EXPECT_NEAR(double(s.meter.gap(1).frames) / kRate, 4.0, 0.1);
    EXPECT_NEAR(double(s.meter.gap(2).frames) / kRate, 4.0, 0.1);
    EXPECT_NEAR(s.lostSeconds(), 10.0, 0.2);
}

TEST(GapMeter, AStreamThatNeverDeliveredIsAllLostUnlessTooShortToTell) {
    GapMeter quiet = makeMeter();
    quiet.begin(0);
    quiet.end(3 * kSecond);
    EXPECT_NEAR(double(quiet.lostFrames()) / kRate, 3.0, 0.01);

    GapMeter brief = makeMeter();
    brief.begin(0);
    brief.end(200 * kMs);
    EXPECT_EQ(brief.lostFrames(), 0);
}

TEST(GapMeter, MoreGapsThanItKeepsAreStillCounted) {
    Stream s;
    s.run(1000);
    for (int i = 0; i < GapMeter::kMaxGaps + 4; ++i) {
        s.stall(1000, 0);
        s.run(2000);
    }
    s.meter.end(s.now);
    EXPECT_EQ(s.meter.gapCount(), GapMeter::kMaxGaps + 4);
    EXPECT_NEAR(s.lostSeconds(), GapMeter::kMaxGaps + 4, 0.5);
}
