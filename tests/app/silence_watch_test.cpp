// When a recording has heard nothing: the first five seconds of recording time below -60 dBFS.

#include "SilenceWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    float peak;    // both channels, linear
    qint64 ms;     // recording time this peak covers
    bool warning;  // expected state after the step
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

TEST(SilenceWatch, WarnsAfterFiveSilentSecondsAndClearsOnSound) {
    const float quiet = 0.0009f;  // about -61 dBFS
    const float voice = 0.05f;    // about -26 dBFS
    const Case cases[] = {
        {"silent 4.96 s then 5 s", {{0.0f, 4960, false}, {0.0f, 40, true}}},
        {"just under the threshold counts as silent", {{quiet, 5000, true}}},
        {"sound at 3 s: never warned",
         {{0.0f, 3000, false}, {voice, 40, false}, {0.0f, 10000, false}}},
        {"sound after the warning clears it for good",
         {{0.0f, 5000, true}, {voice, 40, false}, {0.0f, 60000, false}}},
        {"four silent seconds are not yet a warning", {{0.0f, 4000, false}, {0.0f, 40, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SilenceWatch watch;
        watch.start();
        for (const Step& s : c.steps) {
            watch.feed(s.peak, s.peak, s.ms);
            EXPECT_EQ(watch.warning(), s.warning);
        }
    }
    SilenceWatch right;
    right.start();
    right.feed(0.0f, voice, 40);
    right.feed(0.0f, 0.0f, 6000);
    EXPECT_FALSE(right.warning()) << "sound on the right channel alone";

    SilenceWatch again;
    again.start();
    again.feed(0.0f, 0.0f, 6000);
    ASSERT_TRUE(again.warning());
    again.start();
    EXPECT_FALSE(again.warning()) << "a new recording starts afresh";
}

}  // namespace
