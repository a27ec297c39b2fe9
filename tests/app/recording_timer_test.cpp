/*
 * Tests RecordingTimer's two controls. A stop limit set in seconds is compared with recorded time
 * in milliseconds, and zero turns it off. A start time drops its seconds and arms for today or
 * tomorrow. check() reports the start as Due or Missed once, then NotYet.
 */
#include "RecordingTimer.h"

#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 12, 13);
// Builds times on the fixed day kDay, with dayOffset 1 meaning the next day, so nextStart()
// results compare exactly.
QDateTime at(int h, int m, int s = 0, int dayOffset = 0) {
    return QDateTime(kDay.addDays(dayOffset), QTime(h, m, s));
}

TEST(RecordingTimer, StopAfterCountsRecordedTime) {
    RecordingTimer t;
    EXPECT_FALSE(t.stopDue(1'000'000'000)) << "off by default";
    t.setStopAfter(90);
    // The limit is in seconds and stopDue takes milliseconds: 90 s is 90'000 ms, so 89'999 is one
    // short.
    EXPECT_FALSE(t.stopDue(89'999));
    EXPECT_TRUE(t.stopDue(90'000));
    t.setStopAfter(0);
    EXPECT_FALSE(t.stopDue(90'000));
}

TEST(RecordingTimer, StartAtArmsTodayOrTomorrow) {
    struct Case {
        const char* what;
        QDateTime now;
        QDateTime next;
    };
    // The set time 14:30:45 becomes 14:30; a now in that same minute (14:30:20) keeps today
    // although 14:30:00 has passed.
    const Case cases[] = {
        {"later today", at(9, 0), at(14, 30)},
        {"already past: tomorrow", at(15, 0), at(14, 30, 0, 1)},
        {"this very minute: now", at(14, 30, 20), at(14, 30)},
    };
    for (const Case& c : cases) {
        RecordingTimer t;
        t.setStartAt(QTime(14, 30, 45), c.now);
        EXPECT_EQ(t.nextStart(), c.next) << c.what;
        EXPECT_EQ(t.startAt(), QTime(14, 30)) << c.what;
    }
}

TEST(RecordingTimer, StartsOnceAtItsTimeAndNotHoursLate) {
    RecordingTimer t;
    t.setStartAt(QTime(14, 30), at(14, 0));
    EXPECT_EQ(t.check(at(14, 29, 59)), RecordingTimer::Start::NotYet);
    EXPECT_EQ(t.check(at(14, 30, 1)), RecordingTimer::Start::Due);
    EXPECT_EQ(t.check(at(14, 30, 2)), RecordingTimer::Start::NotYet) << "once";
    EXPECT_FALSE(t.startAt().isValid()) << "used up";

    // Asleep from before the time until two hours after it.
    t.setStartAt(QTime(14, 30), at(14, 0));
    // Two hours late is past the grace, so check reports Missed once and the start is used up.
    EXPECT_EQ(t.check(at(16, 30)), RecordingTimer::Start::Missed);
    EXPECT_EQ(t.check(at(16, 31)), RecordingTimer::Start::NotYet);
    // Within the grace minute it still starts.
    t.setStartAt(QTime(14, 30), at(14, 0));
    EXPECT_EQ(t.check(at(14, 30).addSecs(RecordingTimer::kStartGraceSecs)),
              RecordingTimer::Start::Due);
    t.setStartAt(QTime(), at(14, 0));
    EXPECT_EQ(t.check(at(14, 30)), RecordingTimer::Start::NotYet) << "off";
}

}  // namespace
