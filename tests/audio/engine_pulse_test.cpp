// Recording through the PulseAudio client API (PulseAudio itself, or PipeWire's pipewire-pulse):
// which backend the engine picks, sources by server name with the default first and monitors
// last, change events, recording a monitor, and a lost source, suspended source or restarted
// server ending the take at once.

#include "PulseCapture.h"
#include "RecorderEngine.h"
#include "engine_test_util.h"
#include "sound_server_util.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

using namespace enginetest;

namespace {

int findInputById(AudioEngine& engine, const QString& id) {
    waitForInputList(engine);
    const int count = engine.EnumerateInputs();
    for (int i = 0; i < count; ++i) {
        InputDeviceInfo info;
        if (engine.GetInputInfo(i, &info) && info.deviceId == id) return i;
    }
    return -1;
}

QString defaultSource() {
    return testenv::pactl({QStringLiteral("get-default-source")}).trimmed();
}

struct ErrorCatcher {
    int count = 0;
    int code = 0;
    QString text;
    void watch(AudioEngine& engine) {
        QObject::connect(&engine, &AudioEngine::engineError, &engine,
                         [this](int c, const QString& t) {
                             ++count;
                             code = c;
                             text = t;
                         });
    }
};

}  // namespace

// VOSPA_AUDIO_BACKEND picks the backend; without it a server that answers means PulseAudio, and
// no server means Qt Multimedia.
TEST(PulseBackend, ChosenByEnvironmentAndServer) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QByteArray qt("qt"), pulse("pulse"), dead("unix:/nonexistent/vospa/native");
    struct Case {
        const QByteArray* backend;
        const QByteArray* server;  // null: the test server
        const char* expected;
    };
    const Case cases[] = {{nullptr, nullptr, "pulse"},
                          {&qt, nullptr, "qt"},
                          {&pulse, nullptr, "pulse"},
                          {nullptr, &dead, "qt"},
                          {&pulse, &dead, "pulse"}};
    const QByteArray testServer = qgetenv("PULSE_SERVER");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backend ? c.backend->constData() : "(unset)") + " / " +
                     (c.server ? c.server->constData() : "test server"));
        ScopedEnv backend("VOSPA_AUDIO_BACKEND", c.backend);
        ScopedEnv server("PULSE_SERVER", c.server ? c.server : &testServer);
        RecorderEngine engine;
        EXPECT_EQ(engine.backendName(), QLatin1String(c.expected));
    }
}

// Sources are listed by server name with the server's description: the default source first,
// monitors of sinks last; a new default reorders the list.
TEST(PulseBackend, DefaultSourceFirstMonitorsLast) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PulseCaptureBackend backend;
    ASSERT_TRUE(backend.connectToServer());
    // The list comes from the server in the background.
    ASSERT_TRUE(testenv::waitFor([&] { return !backend.inputs().isEmpty(); }, 5000));
    const QString original = defaultSource();
    ASSERT_EQ(original, QStringLiteral("mic"));
    auto restore = qScopeGuard([&] {
        testenv::pactl({QStringLiteral("set-default-source"), original});
    });

    auto check = [&](const QString& expectedDefault) {
        const QList<CaptureDevice> inputs = backend.inputs();
        ASSERT_GE(inputs.size(), 3);
        EXPECT_EQ(inputs.first().id, expectedDefault);
        EXPECT_TRUE(inputs.first().isDefault);
        bool seenMonitor = false;
        for (int i = 0; i < inputs.size(); ++i) {
            SCOPED_TRACE(inputs[i].id.toStdString());
            EXPECT_EQ(inputs[i].isDefault, i == 0);
            EXPECT_FALSE(inputs[i].description.isEmpty());
            if (inputs[i].isMonitor) seenMonitor = true;
            if (i > 0 && !inputs[i].isMonitor) {
                EXPECT_FALSE(seenMonitor) << "a monitor came before an input";
            }
        }
        const auto speakers = std::find_if(
            inputs.begin(), inputs.end(),
            [](const CaptureDevice& d) { return d.id == QLatin1String("speakers.monitor"); });
        ASSERT_NE(speakers, inputs.end());
        EXPECT_TRUE(speakers->isMonitor);
        EXPECT_EQ(speakers->description, QStringLiteral("Monitor of Speakers"));
    };
    check(QStringLiteral("mic"));
    // The engine shows the same list: the default is input 0, known by its server name.
    {
        RecorderEngine engine(std::make_unique<PulseCaptureBackend>());
        ASSERT_TRUE(waitForInputList(engine));
        InputDeviceInfo info;
        ASSERT_TRUE(engine.GetInputInfo(0, &info)) << engine.lastError().toStdString();
        EXPECT_EQ(info.deviceId, QStringLiteral("mic"));
        EXPECT_EQ(info.deviceName, QStringLiteral("ToneMic"));
    }

    QString first;
    QObject::connect(&backend, &CaptureBackend::inputsChanged,
                     [&] { first = backend.inputs().value(0).id; });
    testenv::pactl({QStringLiteral("set-default-source"), QStringLiteral("speakers_mon")});
    ASSERT_TRUE(testenv::waitFor([&] { return first == QLatin1String("speakers_mon"); }, 3000))
        << "no change notification for a new default source";
    check(QStringLiteral("speakers_mon"));
}

// Sources that come and go are announced by the server, without polling.
TEST(PulseBackend, SourcesComingAndGoingAreAnnounced) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PulseCaptureBackend backend;
    ASSERT_TRUE(backend.connectToServer());
    ASSERT_TRUE(testenv::waitFor([&] { return !backend.inputs().isEmpty(); }, 5000));
    auto listed = [&] {
        const auto inputs = backend.inputs();
        return std::any_of(inputs.begin(), inputs.end(), [](const CaptureDevice& d) {
            return d.id == QLatin1String("comingmic") &&
                   d.description == QLatin1String("ComingMic");
        });
    };
    // What each announcement says, as the test reads the list when it comes.
    bool announcedListed = false;
    int changes = 0;
    QObject::connect(&backend, &CaptureBackend::inputsChanged, [&] {
        ++changes;
        announcedListed = listed();
    });
    ASSERT_FALSE(listed());
    VanishingInput input;
    ASSERT_TRUE(input.load(QStringLiteral("ComingMic")));
    ASSERT_TRUE(testenv::waitFor([&] { return changes > 0 && announcedListed; }, 3000))
        << "no notification";
    changes = 0;
    ASSERT_TRUE(input.unload());
    ASSERT_TRUE(testenv::waitFor([&] { return changes > 0 && !announcedListed; }, 3000))
        << "no notification";
}

// The monitor of a sink records what plays on it.
TEST(PulseBackend, MonitorRecordsWhatPlaysOnTheSink) {
    VOSPA_REQUIRE_SOUND_SERVER();
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
         QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=44100"),
         QStringLiteral("-f"), QStringLiteral("pulse"), QStringLiteral("-device"),
         QStringLiteral("speakers"), QStringLiteral("vospa-test-tone")});
    ASSERT_TRUE(player.waitForStarted(5000));
    auto stopPlayer = qScopeGuard([&] {
        player.kill();
        player.waitForFinished(5000);
    });
    ASSERT_TRUE(testenv::waitFor(
        [] {
            return !testenv::pactl({QStringLiteral("list"), QStringLiteral("short"),
                                    QStringLiteral("sink-inputs")})
                        .trimmed()
                        .isEmpty();
        },
        5000));

    RecorderEngine engine(std::make_unique<PulseCaptureBackend>());
    const int input = findInputById(engine, QStringLiteral("speakers.monitor"));
    ASSERT_GE(input, 0);
    const QString path =
        testenv::makeTempDir(QStringLiteral("monitor")) + QStringLiteral("/Monitor.wav");
    // The monitor is delivered to this recording only through its own stream; wait until the
    // tone is heard before counting.
    testenv::spin(300);
    ASSERT_TRUE(startRecording(engine, input, path, libZPlay::sfWav));
    const float peak = spinWatchingPeaks(engine, 2000);
    ASSERT_TRUE(stopRecording(engine));
    EXPECT_GT(peak, 0.1f);
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 2.0));
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 1000.0, 5.0);
    EXPECT_GT(rmsDbfs(audio.mono, audio.sampleRate, 0.3, 1.7), -30.0);
}

namespace {

enum class Loss { Unloaded, Suspended, ServerRestarted };

struct LossCase {
    Loss loss;
    const char* name;
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class PulseLoss : public testing::TestWithParam<LossCase> {};

}  // namespace

// The recorded source going away in any manner ends the take at once (well before the silence
// timeout) with DeviceLost; the file keeps the audio captured up to then and nothing after.
TEST_P(PulseLoss, EndsTheTakeAtOnceAndKeepsTheAudio) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const Loss loss = GetParam().loss;
    PrivateServer server;
    if (loss == Loss::ServerRestarted) {
        ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    }
    VanishingInput vanish;
    ASSERT_TRUE(vanish.load(QStringLiteral("LossMic")));
    RecorderEngine engine(std::make_unique<PulseCaptureBackend>());
    ASSERT_TRUE(waitForInput(engine, QStringLiteral("LossMic"), true));
    const int input = findInput(engine, QStringLiteral("LossMic"));
    ErrorCatcher errors;
    errors.watch(engine);
    const QString path = testenv::makeTempDir(QStringLiteral("loss")) + QStringLiteral("/Rec.flac");

    ASSERT_TRUE(startRecording(engine, input, path, libZPlay::sfFLAC));
    QElapsedTimer captured;
    captured.start();
    testenv::spin(1500);
    // Whatever happens below, the shared server is running again for the next test.
    bool serverStopped = false;
    auto restart = qScopeGuard([&] {
        if (serverStopped) server.start();
    });
    // The loss happens somewhere while the step below runs (stopping a server takes a while).
    const double lossBegins = captured.elapsed() / 1000.0;
    switch (loss) {
        case Loss::Unloaded:
            ASSERT_TRUE(vanish.unload());
            break;
        case Loss::Suspended: {
            int rc = -1;
            testenv::pactl(
                {QStringLiteral("suspend-source"), QStringLiteral("lossmic"), QStringLiteral("1")},
                &rc);
            ASSERT_EQ(rc, 0);
            // PipeWire takes the request as a hint and keeps a source in use running.
            const QStringList sources =
                testenv::pactl(
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})
                    .split(QLatin1Char('\n'));
            const bool suspended =
                std::any_of(sources.begin(), sources.end(), [](const QString& line) {
                    return line.contains(QLatin1String("\tlossmic\t")) &&
                           line.contains(QLatin1String("SUSPENDED"));
                });
            if (!suspended && onPipeWire()) GTEST_SKIP() << "the server kept the source running";
            break;
        }
        case Loss::ServerRestarted:
            serverStopped = true;
            ASSERT_TRUE(server.stop());
            break;
    }
    const double lossEnds = captured.elapsed() / 1000.0;
    QElapsedTimer reported;
    reported.start();
    ASSERT_TRUE(testenv::waitFor([&] { return errors.count > 0; }, 5000))
        << "no engineError after the loss";
    // The silence timeout would take two seconds: the loss itself was reported.
    EXPECT_LT(reported.elapsed(), 1000);
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.code, int(EngineErrorCode::DeviceLost));
    EXPECT_TRUE(errors.text.contains(QStringLiteral("LossMic"))) << errors.text.toStdString();
    EXPECT_FALSE(engine.isRecording());
    EXPECT_EQ(engine.lastRecording().path, path);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // Up to the loss: never past its end, short of its beginning by at most the latency.
    EXPECT_GT(audio.durationSeconds(), lossBegins - testenv::kServerLatencySeconds);
    EXPECT_LT(audio.durationSeconds(), lossEnds + 0.1);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);

    if (loss == Loss::ServerRestarted) {
        restart.dismiss();
        serverStopped = false;
        ASSERT_TRUE(server.start());
        // Once the server is back the engine lists its inputs again.
        EXPECT_TRUE(testenv::waitFor(
            [&] { return findInput(engine, QStringLiteral("ToneMic")) >= 0; }, 5000));
    } else if (loss == Loss::Suspended) {
        testenv::pactl(
            {QStringLiteral("suspend-source"), QStringLiteral("lossmic"), QStringLiteral("0")});
    }
}

INSTANTIATE_TEST_SUITE_P(Losses, PulseLoss,
                         testing::Values(LossCase{Loss::Unloaded, "unloaded"},
                                         LossCase{Loss::Suspended, "suspended"},
                                         LossCase{Loss::ServerRestarted, "server_restarted"}),
                         [](const testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.name);
                         });
