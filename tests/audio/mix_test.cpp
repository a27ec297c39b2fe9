// The microphone and the system audio in one take: the mixer's headroom, the alignment of two
// inputs on one time line (a late start, a stall, a side that goes, two clocks that differ), and
// whole takes from two made-up inputs through the engine, checked in the file.

#include "AudioFileWriter.h"
#include "InputMixer.h"
#include "MixAlignment.h"
#include "RecorderEngine.h"
#include "TestEnv.h"
#include "fake_capture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kMs = 1000000;

std::vector<std::int16_t> sine(double hz, double amplitude, int frames, int channel = -1) {
    std::vector<std::int16_t> out(std::size_t(frames) * 2, 0);
    for (int i = 0; i < frames; ++i) {
        const auto v = std::int16_t(
            std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
        if (channel != 1) out[std::size_t(2 * i)] = v;
        if (channel != 0) out[std::size_t(2 * i + 1)] = v;
    }
    return out;
}

// ---- the mixer ----

TEST(InputMixer, OneSideAloneKeepsItsLevel) {
    InputMixer mixer(kRate);
    const auto voice = sine(440, 0.5, kRate);
    mixer.push(0, voice.data(), kRate);
    mixer.pad(1, kRate);
    const std::int16_t* out = nullptr;
    ASSERT_EQ(mixer.mix(&out), kRate);
    for (std::size_t i = 0; i < voice.size(); ++i) ASSERT_NEAR(out[i], voice[i], 1) << i;
}

TEST(InputMixer, TwoFullScaleSourcesStayUnderTheCeilingAndQuietAudioGetsItsLevelBack) {
    InputMixer mixer(kRate);
    // One second of both sides at full scale, in phase: the plain sum would be twice full scale.
    const auto loud = sine(1000, 1.0, kRate);
    mixer.push(0, loud.data(), kRate);
    mixer.push(1, loud.data(), kRate);
    const std::int16_t* out = nullptr;
    ASSERT_EQ(mixer.mix(&out), kRate);
    int peak = 0;
    for (int i = 0; i < kRate * 2; ++i) peak = std::max(peak, std::abs(int(out[i])));
    EXPECT_LE(peak, int(InputMixer::kCeiling * 32767) + 1);
    EXPECT_GT(peak, int(InputMixer::kCeiling * 32767 * 0.95));

    // Then a quiet voice alone: within a second it is as loud as it is (the limiter lets go
    // over its release time).
    const auto quiet = sine(440, 0.1, kRate);
    mixer.push(0, quiet.data(), kRate);
    mixer.pad(1, kRate);
    ASSERT_EQ(mixer.mix(&out), kRate);
    for (int i = kRate * 8 / 5; i < kRate * 2; ++i)
        ASSERT_NEAR(out[i], quiet[std::size_t(i)], 40) << i;
}

TEST(InputMixer, MixesOnlyWhatBothSidesHoldAndAtTheEndEverything) {
    InputMixer mixer(kRate);
    const auto a = sine(440, 0.3, 1000, 0);
    const auto b = sine(880, 0.3, 600, 1);
    mixer.push(0, a.data(), 1000);
    mixer.push(1, b.data(), 600);
    const std::int16_t* out = nullptr;
    EXPECT_EQ(mixer.mix(&out), 600);
    EXPECT_EQ(mixer.queued(0), 400);
    EXPECT_EQ(mixer.queued(1), 0);
    EXPECT_EQ(mixer.mixAll(&out), 400);
    // The first side's last frames, unchanged, beside silence.
    for (int i = 0; i < 400; ++i) {
        ASSERT_NEAR(out[2 * i], a[std::size_t(2 * (600 + i))], 1);
        ASSERT_EQ(out[2 * i + 1], 0);
    }
    // Silence before what a side holds comes out first.
    mixer.push(1, b.data(), 600);
    mixer.padBefore(1, 100);
    mixer.push(0, a.data(), 700);
    ASSERT_EQ(mixer.mix(&out), 700);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(out[2 * i + 1], 0);
    for (int i = 100; i < 700; ++i)
        ASSERT_NEAR(out[2 * i + 1], b[std::size_t(2 * (i - 100) + 1)], 1);
    ASSERT_EQ(mixer.mixAll(&out), 0);
}

// ---- the alignment, on a simulated time line ----

// Two sides that deliver pieces every `pieceMs` at their own clock rates, mixed every 50 ms, with
// the alignment's answers applied as the session applies them: silence and drops on the queues,
// the compensation on the second side's frames.
struct TwoSides {
    MixAlignment alignment{kRate};
    std::array<double, 2> scale{1.0, 1.0};  // each device's rate against the system clock
    std::array<int, 2> pieceMs{20, 20};
    std::array<std::int64_t, 2> startNs{0, 0};
    std::array<std::int64_t, 2> stallFromNs{-1, -1}, stallToNs{-1, -1};
    std::array<bool, 2> backlog{false, false};  // a stall's audio comes after it
    std::array<bool, 2> lost{false, false};
    // How old the newest audio of each piece is when it is handed over, piece after piece over
    // and over: a server hands over what it holds, which is not always up to the moment.
    std::array<std::vector<int>, 2> ageMs{};

    std::int64_t now = 0;
    std::array<double, 2> produced{0, 0};   // by the device
    std::array<double, 2> delivered{0, 0};  // handed over (or lost in a stall)
    std::array<double, 2> queued{0, 0};     // in output frames, waiting to be mixed
    std::array<std::int64_t, 2> firstNs{0, 0}, lastNs{0, 0}, nextPieceNs{0, 0};
    std::array<double, 2> padded{0, 0}, dropped{0, 0};
    std::array<std::size_t, 2> pieces{0, 0};
    double mixed = 0;
    double mostCompensation = 0;  // the largest, either way

    std::array<MixAlignment::Side, 2> sides() const {
        std::array<MixAlignment::Side, 2> out;
        for (std::size_t s = 0; s < 2; ++s) {
            out[s].started = firstNs[s] != 0;
            out[s].firstDataNs = firstNs[s];
            out[s].lastDataNs = lastNs[s];
            out[s].lost = lost[s];
            const double sinceMs =
                out[s].started && !lost[s] ? std::min(100.0, double(now - lastNs[s]) / kMs) : 0.0;
            out[s].fill = queued[s] + sinceMs * kRate / 1000.0;
        }
        return out;
    }

    void run(double seconds) {
        const std::int64_t end = now + std::int64_t(seconds * 1e9);
        for (; now < end; now += kMs) {
            for (std::size_t s = 0; s < 2; ++s) {
                if (now < startNs[s] || lost[s]) continue;
                produced[s] = double(now - startNs[s]) / 1e9 * kRate * scale[s];
                if (now >= stallFromNs[s] && now < stallToNs[s]) {
                    if (!backlog[s]) delivered[s] = produced[s];
                    continue;
                }
                if (now < nextPieceNs[s]) continue;
                nextPieceNs[s] = now + pieceMs[s] * kMs;
                const std::vector<int>& age = ageMs[s];
                const std::int64_t ageNs = age.empty() ? 0 : age[pieces[s] % age.size()] * kMs;
                ++pieces[s];
                const double upTo = std::max(
                    delivered[s],
                    std::max(0.0, double(now - ageNs - startNs[s]) / 1e9 * kRate * scale[s]));
                const double n = upTo - delivered[s];
                delivered[s] = upTo;
                // Device frames become output frames one for one, the second side's stretched
                // by the compensation.
                queued[s] += s == 1 ? n * (1.0 + alignment.compensation()) : n;
                if (firstNs[s] == 0) firstNs[s] = now;
                lastNs[s] = now;
            }
            if (now % (50 * kMs) != 0) continue;
            const MixAlignment::Steps steps = alignment.update(now, sides());
            mostCompensation = std::max(mostCompensation, std::abs(alignment.compensation()));
            for (std::size_t s = 0; s < 2; ++s) {
                queued[s] += double(steps.pad[s] + steps.padBefore[s]);
                padded[s] += double(steps.pad[s] + steps.padBefore[s]);
                const double d = std::min(queued[s], double(steps.drop[s]));
                queued[s] -= d;
                dropped[s] += d;
            }
            if (!steps.mixing) continue;
            const double m = std::floor(std::min(queued[0], queued[1]));
            queued[0] -= m;
            queued[1] -= m;
            mixed += m;
        }
    }
    // How far apart the two sides' audio of the same moment lies in the take, in ms.
    double apartMs() const {
        const auto s = sides();
        return (s[0].fill - s[1].fill) * 1000.0 / kRate;
    }
};

TEST(MixAlignment, ASideThatStartsLateGetsTheSilenceItMissed) {
    TwoSides t;
    t.startNs = {0, 300 * kMs};
    t.run(2);
    EXPECT_NEAR(t.padded[1], 0.3 * kRate, 0.03 * kRate);
    EXPECT_EQ(t.padded[0], 0);
    EXPECT_NEAR(t.apartMs(), 0, 25);
}

TEST(MixAlignment, ASideThatNeverStartsIsSilenceAndTheOtherIsMixed) {
    TwoSides t;
    t.startNs = {0, std::int64_t(1e12)};
    t.run(5);
    EXPECT_GT(t.mixed, 4.0 * kRate);
    EXPECT_NEAR(t.padded[1], t.mixed + t.queued[1], 0.6 * kRate);
}

TEST(MixAlignment, AStallIsFilledWithSilenceAndItsLateAudioDropped) {
    TwoSides t;
    t.stallFromNs = {-1, 2000 * kMs};
    t.stallToNs = {-1, 4000 * kMs};
    t.backlog = {false, true};
    t.run(8);
    // The take's time goes on through the stall: about six seconds mixed after two of stall.
    EXPECT_GT(t.mixed, 7.5 * kRate);
    EXPECT_GT(t.padded[1], 1.3 * kRate);
    // The stalled side's backlog, which came after its time was filled, is dropped.
    EXPECT_GT(t.dropped[1], 1.3 * kRate);
    EXPECT_NEAR(t.apartMs(), 0, 25);
}

TEST(MixAlignment, AGoneSideIsSilenceAtOnce) {
    TwoSides t;
    t.run(2);
    t.lost[0] = true;
    const double before = t.mixed;
    t.run(2);
    EXPECT_NEAR(t.mixed - before, 2.0 * kRate, 0.15 * kRate);
    EXPECT_EQ(t.alignment.compensation(), 0.0);
}

// Two inputs of one server run on one clock, but what each hands over is not always up to the
// moment it arrives: a side whose pieces are now and then a few tens of milliseconds old must not
// be taken for a clock that differs, whichever piece the start happens to see. Bending the second
// side's pitch for seconds to make up for a start misjudged by one piece is audible on music, and
// the alignment then overshoots the other way.
TEST(MixAlignment, PiecesOfUnevenAgeOnOneClockBendNothing) {
    struct Case {
        std::vector<int> age0, age1;
        std::int64_t start1Ms;
    };
    const std::vector<int> now{0};
    for (const Case& c : {Case{now, {0, 0, 0, 0, 30}, 60}, Case{now, {0, 0, 0, 0, 30}, 120},
                          Case{{0, 0, 25}, {0, 0, 0, 40}, 70}, Case{{0, 0, 25}, {0, 0, 0, 40}, 150},
                          Case{now, {16, 0}, 110}}) {
        SCOPED_TRACE(testing::Message() << "second side from " << c.start1Ms << " ms");
        TwoSides t;
        t.ageMs = {c.age0, c.age1};
        t.startNs = {0, c.start1Ms * kMs};
        t.run(10);
        EXPECT_LT(t.mostCompensation, 0.0005);
        EXPECT_EQ(t.dropped[0] + t.dropped[1], 0);
    }
}

TEST(MixAlignment, ClocksThatDifferAreFollowedWithinMilliseconds) {
    struct Case {
        double scale;
        int pieceMs0, pieceMs1;
    };
    for (const Case c : {Case{1.001, 20, 20}, Case{0.999, 50, 20}, Case{1.003, 10, 45}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.pieceMs0 << "/" << c.pieceMs1);
        TwoSides t;
        t.scale = {1.0, c.scale};
        t.pieceMs = {c.pieceMs0, c.pieceMs1};
        // The start aligns the two sides' first pieces; after that nothing is padded or dropped.
        t.run(1);
        const double startPad = t.padded[0] + t.padded[1];
        t.run(599);
        // The second device makes `scale` frames for each of the first's: it is played out
        // 1/scale as fast.
        EXPECT_NEAR(t.alignment.compensation(), 1.0 / c.scale - 1.0, 0.0003);
        EXPECT_NEAR(t.apartMs(), 0, 10 + std::abs(c.scale - 1.0) * 4000);
        EXPECT_EQ(t.padded[0] + t.padded[1], startPad);
        EXPECT_EQ(t.dropped[0] + t.dropped[1], 0);
    }
}

}  // namespace

// ---- whole takes through the engine, from made-up inputs ----

namespace takes {

const QString kWaveIn = QStringLiteral("wavein://src=microphone;volume=100;");
constexpr double kClickThreshold = 0.5;

struct Take {
    std::vector<float> left, right;
    RecordingOutcome outcome;
    int partLostCount = 0;
    QString partLostText;

    double seconds() const { return double(left.size()) / kRate; }
};

std::vector<float> channelOf(const QByteArray& pcm, int channel) {
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const std::size_t frames = std::size_t(pcm.size()) / 4;
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = float(s[2 * i + std::size_t(channel)]) / 32768.0f;
    return out;
}

double rmsDb(const std::vector<float>& x, double from, double to) {
    const auto a = std::size_t(std::max(0.0, from * kRate));
    const auto b = std::min(x.size(), std::size_t(to * kRate));
    if (b <= a) return -200;
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return 10 * std::log10(std::max(1e-20, sum / double(b - a)));
}

// Where each click begins, in frames.
std::vector<std::int64_t> clicks(const std::vector<float>& x) {
    std::vector<std::int64_t> at;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) < kClickThreshold) continue;
        if (at.empty() || std::int64_t(i) - at.back() > kRate / 2) at.push_back(std::int64_t(i));
    }
    return at;
}

// For each click on the right, how far (ms) it lies from the nearest click on the left (within a
// quarter of a second).
std::vector<double> clickOffsetsMs(const Take& take) {
    const auto l = clicks(take.left);
    const auto r = clicks(take.right);
    std::vector<double> out;
    for (const std::int64_t c : r) {
        const auto nearest = std::min_element(
            l.begin(), l.end(), [&](auto a, auto b) { return std::abs(a - c) < std::abs(b - c); });
        // A click that only one side caught, where the pieces of the two sides end at a pause,
        // has no partner: it is left out rather than matched with one a second away.
        if (nearest != l.end() && std::abs(*nearest - c) < kRate / 4)
            out.push_back(double(c - *nearest) * 1000.0 / kRate);
    }
    return out;
}

class MixedTake : public testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<fakecapture::Backend>();
        m_fake = backend.get();
        m_engine = std::make_unique<RecorderEngine>(std::move(backend));
        m_dir = testenv::makeTempDir(QStringLiteral("mix"));
        mic.channel = 0;
        mic.toneHz = 440;
        speakers.channel = 1;
        speakers.toneHz = 880;
    }

    // Records the mix: `steps` run in order while the take runs (each after the time given).
    Take record(double seconds,
                const std::function<void(RecorderEngine&, double at)>& during = {}) {
        Take take;
        m_fake->setSignal(fakecapture::kMicId, mic);
        m_fake->setSignal(fakecapture::kMonitorId, speakers);
        RecorderEngine& engine = *m_engine;
        const QString path = m_dir + QStringLiteral("/take.pcm");
        QSignalSpy started(&engine, &AudioEngine::recordingStarted);
        QSignalSpy finished(&engine, &AudioEngine::recordingFinished);
        const QMetaObject::Connection told = QObject::connect(
            &engine, &AudioEngine::recordingPartLost, &engine, [&](const QString& text) {
                ++take.partLostCount;
                take.partLostText = text;
            });
        EXPECT_TRUE(engine.SelectInputById(RecorderEngine::kMixInputId))
            << qPrintable(engine.lastError());
        EXPECT_TRUE(engine.OpenSource(kWaveIn, libZPlay::sfPCM)) << qPrintable(engine.lastError());
        EXPECT_TRUE(engine.SetOutputFile(path, libZPlay::sfPCM, 0));
        EXPECT_TRUE(engine.Play()) << qPrintable(engine.lastError());
        EXPECT_TRUE(testenv::waitFor([&] { return started.size() > 0; }, 5000));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000 && finished.isEmpty()) {
            testenv::spin(50);
            if (during) during(engine, double(clock.elapsed()) / 1000.0);
        }
        if (finished.isEmpty()) {
            EXPECT_TRUE(engine.Stop());
        }
        EXPECT_TRUE(testenv::waitFor([&] { return finished.size() > 0; }, 10000));
        QObject::disconnect(told);
        take.outcome = engine.lastRecording();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pcm = file.readAll();
        take.left = channelOf(pcm, 0);
        take.right = channelOf(pcm, 1);
        return take;
    }

    fakecapture::Signal mic, speakers;
    fakecapture::Backend* m_fake = nullptr;
    std::unique_ptr<RecorderEngine> m_engine;
    QString m_dir;
};

TEST_F(MixedTake, IsListedAfterTheInputsAndBeforeTheMonitors) {
    QStringList names;
    for (int i = 0; i < m_engine->EnumerateInputs(); ++i) {
        InputDeviceInfo info;
        ASSERT_TRUE(m_engine->GetInputInfo(i, &info));
        names << info.deviceName;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Fake Mic"),
                                  QStringLiteral("Microphone and system audio"),
                                  QStringLiteral("Monitor of Fake Speakers")}));
}

// Two devices whose clocks differ by 0.1 %: left uncorrected, the second side's clicks would be
// 1 ms later for every second of the take. VOSPA_MIX_SECONDS makes the take longer (the drift
// benchmark runs it for ten minutes).
TEST_F(MixedTake, BothSidesAreThereThroughoutOnOneTimeLine) {
    const double seconds = qEnvironmentVariableIntValue("VOSPA_MIX_SECONDS") > 0
                               ? qEnvironmentVariableIntValue("VOSPA_MIX_SECONDS")
                               : 40;
    speakers.clockScale = 1.001;
    const Take take = record(seconds);
    EXPECT_EQ(take.outcome.endCode, 0) << qPrintable(take.outcome.endReason);
    EXPECT_TRUE(take.outcome.error.isEmpty()) << qPrintable(take.outcome.error);
    EXPECT_NEAR(take.seconds(), seconds, 0.5);
    // Each side in every second of the take, on its own channel.
    for (double t = 0.5; t + 1 < take.seconds(); t += 1) {
        ASSERT_GT(rmsDb(take.left, t, t + 1), -20) << "microphone missing at " << t << " s";
        ASSERT_GT(rmsDb(take.right, t, t + 1), -20) << "system audio missing at " << t << " s";
    }
    const std::vector<double> apart = clickOffsetsMs(take);
    ASSERT_GT(apart.size(), std::size_t(seconds) - 4);
    double worstLate = 0;
    for (std::size_t i = 5; i < apart.size(); ++i)
        worstLate = std::max(worstLate, std::abs(apart[i]));
    const double atEnd = apart.back();
    std::printf(
        "mix drift: %.0f s take, clocks 0.1 %% apart (%.1f ms uncorrected at the end): "
        "sides %.1f ms apart at the start, %.1f ms at the end, at most %.1f ms after 5 s\n",
        take.seconds(), take.seconds(), apart.front(), atEnd, worstLate);
    EXPECT_LT(std::abs(atEnd), 10.0);
    EXPECT_LT(worstLate, 15.0);
}

TEST_F(MixedTake, ASideThatGoesIsToldOnceAndTheTakeGoesOnWithTheOther) {
    struct Case {
        int side;
        const char* told;
    };
    for (const Case c :
         {Case{1, "System audio can no longer be recorded; the microphone is still being recorded"},
          Case{0, "The microphone was disconnected; system audio is still being recorded"}}) {
        SCOPED_TRACE(c.side);
        mic.faultAfterMs = c.side == 0 ? 2000 : -1;
        speakers.faultAfterMs = c.side == 1 ? 2000 : -1;
        const Take take = record(4.5);
        QFile::remove(m_dir + QStringLiteral("/take.pcm"));
        EXPECT_EQ(take.partLostCount, 1);
        EXPECT_EQ(take.partLostText, QString::fromUtf8(c.told));
        EXPECT_EQ(take.outcome.endCode, 0);
        EXPECT_EQ(take.outcome.sideLost, c.side);
        EXPECT_FALSE(take.outcome.partLost.isEmpty());
        EXPECT_NEAR(take.seconds(), 4.5, 0.4);
        const std::vector<float>& gone = c.side == 0 ? take.left : take.right;
        const std::vector<float>& kept = c.side == 0 ? take.right : take.left;
        EXPECT_GT(rmsDb(gone, 0.5, 1.5), -20);
        EXPECT_LT(rmsDb(gone, 2.6, 4.0), -80);
        for (double t = 0.5; t + 1 < take.seconds(); t += 0.5)
            ASSERT_GT(rmsDb(kept, t, t + 0.5), -20) << t;
        // No click of the side that went lies apart from the other's.
        for (const double ms : clickOffsetsMs(take)) EXPECT_LT(std::abs(ms), 15.0);
    }
}

TEST_F(MixedTake, BothSidesGoneEndTheTake) {
    mic.faultAfterMs = 1500;
    speakers.faultAfterMs = 2000;
    const Take take = record(6);
    EXPECT_EQ(take.outcome.endCode, int(EngineErrorCode::DeviceLost));
    EXPECT_NEAR(take.seconds(), 2.0, 0.4);
    EXPECT_EQ(take.partLostCount, 1);  // the first to go, while the other went on
}

// The level meter, and the silence warning that listens to it, follow the mix: a silent
// microphone beside playing speakers is not silence, both silent is.
TEST_F(MixedTake, TheMeterShowsTheMix) {
    struct Case {
        double mic, speakers;
        float low, high;
    };
    for (const Case c : {Case{0.0, 0.3, 0.25f, 0.35f}, Case{0.3, 0.0, 0.25f, 0.35f},
                         Case{0.3, 0.3, 0.25f, 0.35f}, Case{0.0, 0.0, 0.0f, 0.001f}}) {
        SCOPED_TRACE(testing::Message() << c.mic << " + " << c.speakers);
        mic.toneAmplitude = c.mic;
        speakers.toneAmplitude = c.speakers;
        mic.clickAmplitude = speakers.clickAmplitude = 0;
        float highest = 0;
        record(2.5, [&](RecorderEngine& engine, double at) {
            if (at > 1.0) highest = std::max({highest, engine.peakLevel(0), engine.peakLevel(1)});
        });
        EXPECT_GE(highest, c.low);
        EXPECT_LE(highest, c.high);
        QFile::remove(m_dir + QStringLiteral("/take.pcm"));
    }
}

TEST_F(MixedTake, APauseLeavesNoGapAndKeepsTheSidesTogether) {
    bool paused = false, resumed = false;
    const Take take = record(5.5, [&](RecorderEngine& engine, double at) {
        if (!paused && at >= 2.0) paused = engine.Pause();
        if (!resumed && at >= 3.5) resumed = engine.Resume();
    });
    ASSERT_TRUE(paused && resumed);
    EXPECT_NEAR(take.seconds(), 4.0, 0.4);
    for (double t = 0.5; t + 0.5 < take.seconds(); t += 0.5) {
        ASSERT_GT(rmsDb(take.left, t, t + 0.5), -20) << t;
        ASSERT_GT(rmsDb(take.right, t, t + 0.5), -20) << t;
    }
    // The two sides stop and go again at their next pieces (20 ms apart at most).
    const std::vector<double> apart = clickOffsetsMs(take);
    EXPECT_GE(apart.size(), std::size_t(2));
    for (const double ms : apart) EXPECT_LT(std::abs(ms), 25.0);
}

TEST_F(MixedTake, ASideThatStartsLateBeginsWithSilenceInItsPlace) {
    speakers.startDelayMs = 700;
    const Take take = record(4);
    EXPECT_LT(rmsDb(take.right, 0.0, 0.55), -80);
    EXPECT_GT(rmsDb(take.right, 0.9, 3.0), -20);
    EXPECT_GT(rmsDb(take.left, 0.0, 0.55), -20);
    for (const double ms : clickOffsetsMs(take)) EXPECT_LT(std::abs(ms), 15.0);
}

// The real writer, made slow or failing after a while, as a busy or full disk makes it.
class TroubledWriter : public AudioFileWriter {
public:
    TroubledWriter(std::unique_ptr<AudioFileWriter> inner, int delayMs, std::int64_t failAfter)
        : m_inner(std::move(inner)), m_delayMs(delayMs), m_failAfter(failAfter) {}

    bool write(const std::int16_t* interleaved, std::int64_t frames) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        if (m_failAfter >= 0 && m_inner->framesWritten() + frames > m_failAfter) {
            m_failed = true;
            return false;
        }
        return m_inner->write(interleaved, frames);
    }
    bool flush() override { return !m_failed && m_inner->flush(); }
    bool syncToStorage() override { return m_inner->syncToStorage(); }
    bool flushToDisk() override { return m_inner->flushToDisk(); }
    bool finish() override { return m_inner->finish(); }
    QString errorString() const override {
        return m_failed ? QStringLiteral("No space left on device") : m_inner->errorString();
    }
    std::int64_t framesWritten() const override { return m_inner->framesWritten(); }
    void setRescueFolder(const QString& folder) override { m_inner->setRescueFolder(folder); }
    QString finalPath() const override { return m_inner->finalPath(); }
    bool rescued() const override { return m_inner->rescued(); }

private:
    std::unique_ptr<AudioFileWriter> m_inner;
    const int m_delayMs;
    const std::int64_t m_failAfter;
    bool m_failed = false;
};

// Drops and a failing disk end and report a mixed take as they do a take from one input.
TEST_F(MixedTake, DropsAndAFullDiskAreReportedAsForOneInput) {
    {
        SCOPED_TRACE("a writer that manages two thirds of real time, a ring of 0.1 s");
        m_engine->setRingCapacityForTesting(4410);
        m_engine->setWriterFactoryForTesting([](const QString& path, libZPlay::TStreamFormat format,
                                                QString* error) {
            auto inner = AudioFileWriter::create(path, format, error);
            return inner ? std::make_unique<TroubledWriter>(std::move(inner), 150, -1) : nullptr;
        });
        const Take take = record(4);
        EXPECT_EQ(take.outcome.endCode, 0);
        EXPECT_GT(take.outcome.framesDropped, kRate / 2);
        EXPECT_TRUE(take.outcome.error.contains(QStringLiteral("dropped")))
            << qPrintable(take.outcome.error);
        // What was written and what was dropped make the take's time, not twice the drops.
        EXPECT_NEAR(double(take.outcome.framesWritten + take.outcome.framesDropped) / kRate, 4.0,
                    0.6);
        QFile::remove(m_dir + QStringLiteral("/take.pcm"));
    }
    {
        SCOPED_TRACE("a disk that is full after a second");
        m_engine->setRingCapacityForTesting(0);
        m_engine->setWriterFactoryForTesting([](const QString& path, libZPlay::TStreamFormat format,
                                                QString* error) {
            auto inner = AudioFileWriter::create(path, format, error);
            return inner ? std::make_unique<TroubledWriter>(std::move(inner), 0, kRate) : nullptr;
        });
        const Take take = record(4);
        EXPECT_EQ(take.outcome.endCode, int(EngineErrorCode::WriteFailed));
        EXPECT_TRUE(take.outcome.endReason.contains(QStringLiteral("No space left on device")))
            << qPrintable(take.outcome.endReason);
        EXPECT_LE(take.outcome.framesWritten, kRate);
        EXPECT_GT(take.outcome.framesWritten, kRate / 2);
    }
}

}  // namespace takes
