// The level meter's own rules on a clock the test moves: dBFS scale, the held peak and its fall,
// the clip mark's second.

#include "widgets/LevelMeter.h"

#include <gtest/gtest.h>

namespace {

// The meter reads time only through this clock, so each test moves time by assigning t before a
// setLevels call; t starts at 0.
struct MeterFixture : ::testing::Test {
    qint64 t = 0;
    LevelMeter meter;
    MeterFixture() { meter.setClock([this] { return t; }); }
};

TEST_F(MeterFixture, LevelsAreShownInDbfsAndNothingBeforeTheFirstOrAfterReset) {
    EXPECT_FALSE(meter.isShowingLevels());
    // Linear 1.0 is 0 dBFS and 0.001 is 20·log10(0.001) = −60 dB.
    meter.setLevels(1.0f, 0.001f);
    EXPECT_TRUE(meter.isShowingLevels());
    EXPECT_NEAR(meter.levelDb(0), 0.0, 1e-6);
    EXPECT_NEAR(meter.levelDb(1), -60.0, 1e-6);
    // 20·log10(0) has no finite value; the test only asks that the reading land below the scale's
    // floor.
    meter.setLevels(0.0f, 0.0f);
    EXPECT_LT(meter.levelDb(0), LevelMeter::kFloorDb) << "silence is below the scale";
    meter.reset();
    EXPECT_FALSE(meter.isShowingLevels());
    EXPECT_FALSE(meter.clipLit(0));
}

TEST_F(MeterFixture, APeakIsHeldThenFallsButNeverBelowTheLevel) {
    meter.setLevels(0.5f, 0.5f);  // -6 dB
    // Readings of −40 dB arrive every 40 ms, and the last one comes at or before kPeakHoldMs, so
    // the −6 dB peak is still inside its hold.
    for (t = 40; t <= LevelMeter::kPeakHoldMs; t += 40) meter.setLevels(0.01f, 0.01f);  // -40 dB
    EXPECT_NEAR(meter.heldPeakDb(0), -6.02, 0.01) << "held for its whole hold time";
    for (int i = 0; i < 25; ++i) {  // one second after the hold
        t += 40;
        meter.setLevels(0.01f, 0.01f);
    }
    // 25 steps of 40 ms make 1000 ms, so the peak has fallen by about one second's worth, within 1
    // dB.
    EXPECT_NEAR(meter.heldPeakDb(0), -6.02 - LevelMeter::kPeakFallDbPerSecond, 1.0);
    // Four more seconds; the test expects the fall to have stopped at the current −40 dB level by
    // then.
    for (int i = 0; i < 100; ++i) {
        t += 40;
        meter.setLevels(0.01f, 0.01f);
    }
    EXPECT_NEAR(meter.heldPeakDb(0), -40.0, 0.01);
    // 0.7 linear is about −3.1 dB, well above the held −40 dB.
    meter.setLevels(0.7f, 0.01f);
    EXPECT_NEAR(meter.heldPeakDb(0), meter.levelDb(0), 1e-9) << "a new higher peak takes over";
}

TEST_F(MeterFixture, TheClipMarkStaysLitForASecondAfterAPeakAboveHalfADecibelBelowFullScale) {
    struct Case {
        float peak;
        bool lit;
    };
    // -0.5 dBFS is 0.9441 linear.
    for (const Case& c : {Case{0.95f, true}, Case{1.0f, true}, Case{0.94f, false}, Case{0.5f, false}}) {
        meter.reset();
        // Each case moves the clock 5 s ahead, so time keeps rising across cases after reset.
        t += 5000;
        meter.setLevels(c.peak, 0.1f);
        EXPECT_EQ(meter.clipLit(0), c.lit) << c.peak;
        // The right channel gets 0.1 linear (−20 dB), so it never lights.
        EXPECT_FALSE(meter.clipLit(1));
        // One millisecond short of kClipHoldMs after the clip the mark is unchanged; two
        // milliseconds later it must be off.
        t += LevelMeter::kClipHoldMs - 1;
        meter.setLevels(0.1f, 0.1f);
        EXPECT_EQ(meter.clipLit(0), c.lit) << "still within the second";
        t += 2;
        meter.setLevels(0.1f, 0.1f);
        EXPECT_FALSE(meter.clipLit(0)) << "after the second";
    }
}

}  // namespace
