#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <functional>

// Helpers shared by the tests.
namespace testenv {

// The one allowance for a sound server's start-up latency: a stream's first audio comes up to
// about 0.3 s after the stream is ready (PipeWire; PulseAudio about 0.1 s). A take may be this
// much shorter than the time it ran, never more.
constexpr double kServerLatencySeconds = 0.4;
// A take may run on a little past the moment Stop was asked for: the capture hands over what it
// holds, which it does at most a few times a second.
constexpr double kStopSlackSeconds = 0.25;

// A take `lengthSeconds` long is what `ranSeconds` of recording give: not longer than the stop's
// slack, not shorter than the server's start-up latency.
::testing::AssertionResult lengthOfRun(double lengthSeconds, double ranSeconds);

// A fresh folder below the test's private root; removed with the root when the test ends.
QString makeTempDir(const QString& name);

// True when the test sound server is reachable and lists at least one input.
bool soundServerAvailable();

// When VOSPA_REQUIRE_AUDIO=1 (set by the test script) a missing sound server is a failure;
// otherwise audio tests skip. Use through the macro below.
bool audioRequired();

// Runs the Qt event loop until `done` returns true or `timeoutMs` passes; returns done().
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// Runs the event loop for `ms` milliseconds.
void spin(int ms);

// Writes what a killed wav recording leaves: a canonical 16-bit stereo 44.1 kHz header whose
// sizes were never filled in, then `frames` frames of audio. False when the file cannot be made.
bool writeCutOffWav(const QString& path, int frames);

// What the threads of a process that should have ended are doing (gdb's backtraces), for the
// failure message of a test that waited for it in vain.
QString stacksOf(qint64 pid);

// Runs `pactl` with arguments against the test sound server; returns its standard output.
QString pactl(const QStringList& args, int* exitCode = nullptr);

}  // namespace testenv

#define VOSPA_REQUIRE_SOUND_SERVER()                                                        \
    do {                                                                                    \
        if (!testenv::soundServerAvailable()) {                                             \
            if (testenv::audioRequired()) FAIL() << "the test sound server is not running"; \
            GTEST_SKIP() << "no sound server: run the tests through scripts/test.sh";       \
        }                                                                                   \
    } while (0)
