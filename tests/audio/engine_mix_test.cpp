// The microphone and the system audio in one take, on the test sound server: the entry in the
// input list, a take that holds the microphone's 440 Hz and the 880 Hz the speakers play from
// start to end, and a microphone unplugged mid-take.

#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cmath>
#include <numbers>

using namespace enginetest;

namespace {

const QString kMix = QStringLiteral("Microphone and system audio");

// Power of `hz` in the stretch, against the stretch's whole power: near 1 for a pure tone,
// about 0.5 for each of two equal tones. Measured over 0.1 s pieces, whose 10 Hz wide bins keep a
// tone whose pitch the mix's clock correction moved by a few tenths of a percent.
double toneShare(const std::vector<float>& x, double from, double to, double hz) {
    constexpr std::size_t kPiece = 4410;
    const auto a = std::size_t(from * 44100);
    const auto b = std::min(x.size(), std::size_t(to * 44100));
    if (b < a + kPiece) return 0;
    const double w = 2 * std::numbers::pi * hz / 44100;
    const double coeff = 2 * std::cos(w);
    double power = 0, energy = 0;
    for (std::size_t start = a; start + kPiece <= b; start += kPiece) {
        double s1 = 0, s2 = 0;
        for (std::size_t i = start; i < start + kPiece; ++i) {
            const double s0 = x[i] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
            energy += double(x[i]) * x[i];
        }
        power += (s1 * s1 + s2 * s2 - coeff * s1 * s2) * 2 / double(kPiece);
    }
    return energy > 0 ? power / energy : 0;
}

// 880 Hz into the default output ("Speakers") while it lives.
class SpeakerTone {
public:
    bool start() {
        m_player.start(
            QStringLiteral(TONE_PLAYER_PATH),
            {QStringLiteral("--sink"), QStringLiteral("speakers"), QStringLiteral("--frequency"),
             QStringLiteral("880"), QStringLiteral("--name"), QStringLiteral("vospa-mix-test")});
        return m_player.waitForStarted(5000);
    }
    ~SpeakerTone() {
        m_player.terminate();
        if (!m_player.waitForFinished(3000)) m_player.kill();
    }

private:
    QProcess m_player;
};

}  // namespace

TEST(ServerMix, IsListedAfterTheInputsAndBeforeTheMonitors) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const int mix = findInput(*engine, kMix);
    ASSERT_GE(mix, 0);
    EXPECT_LT(findInput(*engine, QStringLiteral("ToneMic")), mix);
    EXPECT_LT(findInput(*engine, QStringLiteral("SpeakersMonitor")), mix);
    EXPECT_GT(findInput(*engine, QStringLiteral("Monitor of Speakers")), mix);
    InputDeviceInfo info;
    ASSERT_TRUE(engine->GetInputInfo(mix, &info));
    EXPECT_EQ(info.deviceId, RecorderEngine::kMixInputId);
}

TEST(ServerMix, HoldsTheMicrophoneAndWhatTheSpeakersPlayFromStartToEnd) {
    VOSPA_REQUIRE_SOUND_SERVER();
    SpeakerTone tone;
    ASSERT_TRUE(tone.start());
    testenv::spin(500);  // the tone reaches the speakers
    auto engine = CreateEngine();
    const QString dir = testenv::makeTempDir(QStringLiteral("mix"));
    const QString path = dir + QStringLiteral("/mix.wav");
    ASSERT_TRUE(startRecording(*engine, findInput(*engine, kMix), path, libZPlay::sfWav));
    EXPECT_TRUE(engine->recordingInputs().contains(QStringLiteral("ToneMic")))
        << qPrintable(engine->recordingInputs());
    EXPECT_TRUE(engine->recordingInputs().contains(QStringLiteral("Monitor of Speakers")))
        << qPrintable(engine->recordingInputs());
    const float peak = spinWatchingPeaks(*engine, 6000);
    RecordingOutcome outcome;
    ASSERT_TRUE(stopRecording(*engine, &outcome));
    EXPECT_TRUE(outcome.error.isEmpty()) << qPrintable(outcome.error);
    // The meter shows the mix: two half-scale tones.
    EXPECT_GT(peak, 0.6f);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << qPrintable(audio.error);
    EXPECT_NEAR(audio.durationSeconds(), 6.0, 0.5 + testenv::kServerLatencySeconds);
    for (double t = 0.5; t + 0.5 < audio.durationSeconds(); t += 0.5) {
        EXPECT_GT(toneShare(audio.mono, t, t + 0.5, 440), 0.25) << "microphone at " << t << " s";
        EXPECT_GT(toneShare(audio.mono, t, t + 0.5, 880), 0.25) << "speakers at " << t << " s";
    }
    EXPECT_LT(longestSilence(audio.mono, 44100), 0.05);
}

TEST(ServerMix, AMicrophoneUnpluggedMidTakeLeavesTheSystemAudio) {
    VOSPA_REQUIRE_SOUND_SERVER();
    SpeakerTone tone;
    ASSERT_TRUE(tone.start());
    VanishingInput headset;
    ASSERT_TRUE(headset.load(QStringLiteral("HeadsetMic")));
    auto restore = qScopeGuard([&] {
        testenv::pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
    });
    testenv::pactl({QStringLiteral("set-default-source"), QStringLiteral("headsetmic")});
    auto engine = CreateEngine();
    const QString dir = testenv::makeTempDir(QStringLiteral("mix"));
    const QString path = dir + QStringLiteral("/mix.wav");
    // The entry means the default input as it is at Start: the headset, listed first once the
    // engine has heard of it.
    ASSERT_TRUE(testenv::waitFor(
        [&] { return findInput(*engine, QStringLiteral("HeadsetMic")) == 0; }, 5000));
    QSignalSpy told(engine.get(), &AudioEngine::recordingPartLost);
    TakeWatch take(*engine);
    ASSERT_TRUE(startRecording(*engine, findInput(*engine, kMix), path, libZPlay::sfWav));
    EXPECT_TRUE(engine->recordingInputs().startsWith(QStringLiteral("HeadsetMic")))
        << qPrintable(engine->recordingInputs());
    testenv::spin(2500);
    ASSERT_TRUE(headset.unload());
    ASSERT_TRUE(testenv::waitFor([&] { return told.size() > 0; }, 3000));
    EXPECT_EQ(told.first().first().toString(),
              QStringLiteral("The microphone was disconnected; system audio is still being "
                             "recorded"));
    testenv::spin(3000);
    EXPECT_EQ(take.finished, 0) << "the take must go on";
    RecordingOutcome outcome;
    ASSERT_TRUE(stopRecording(*engine, &outcome));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(outcome.endCode, 0);
    EXPECT_EQ(outcome.sideLost, 0);
    EXPECT_TRUE(outcome.partLost.startsWith(QStringLiteral("The microphone was disconnected at")))
        << qPrintable(outcome.partLost);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << qPrintable(audio.error);
    EXPECT_NEAR(audio.durationSeconds(), 5.5, 0.5 + testenv::kServerLatencySeconds);
    EXPECT_GT(toneShare(audio.mono, 0.5, 2.0, 440), 0.25);
    const double end = audio.durationSeconds();
    EXPECT_LT(toneShare(audio.mono, end - 2.0, end - 0.3, 440), 0.01);
    EXPECT_GT(toneShare(audio.mono, end - 2.0, end - 0.3, 880), 0.9);
    EXPECT_LT(longestSilence(audio.mono, 44100), 0.05);
}
