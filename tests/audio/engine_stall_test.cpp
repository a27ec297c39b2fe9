// Stalls: the sound server stopped for a few seconds, the program itself stopped for longer than
// the server keeps audio for it, and a start while the server does not answer at all. Nothing is
// lost in silence: a take is as long as it ran, less what is reported as never having arrived,
// and nothing the owner calls waits on the server.

#include "CaptureSource.h"
#include "RecorderEngine.h"
#include "engine_test_util.h"
#include "sound_server_util.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace enginetest;

namespace {

struct ErrorCatcher {
    QStringList texts;
    void watch(AudioEngine& engine) {
        QObject::connect(&engine, &AudioEngine::engineError, &engine,
                         [this](int, const QString& t) { texts << t; });
    }
};

// The server stopped (SIGSTOP) for the scope, and always resumed.
class StoppedServer {
public:
    explicit StoppedServer(PrivateServer& server) : m_server(server) {
        m_stopped = m_server.signal(SIGSTOP);
    }
    ~StoppedServer() { resume(); }
    bool stopped() const { return m_stopped; }
    void resume() {
        if (m_stopped) m_server.signal(SIGCONT);
        m_stopped = false;
    }

private:
    PrivateServer& m_server;
    bool m_stopped = false;
};

}  // namespace

// A server that stops for three seconds and goes on is a gap in the take at most, not its end,
// and the take plus what never arrived is the time it ran.
TEST(EngineStall, AServerStalledForSecondsCostsAtMostAGapNeverTheTake) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    auto engine = CreateEngine();
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    ErrorCatcher errors;
    errors.watch(*engine);
    const QString path = testenv::makeTempDir(QStringLiteral("stall")) + QStringLiteral("/Rec.wav");

    ASSERT_TRUE(startRecording(*engine, input, path, libZPlay::sfWav));
    QElapsedTimer wall;
    wall.start();
    testenv::spin(1500);
    {
        StoppedServer stalled(server);
        ASSERT_TRUE(stalled.stopped());
        testenv::spin(3000);
    }
    testenv::spin(2000);
    const double ran = wall.elapsed() / 1000.0;
    EXPECT_TRUE(engine->isRecording()) << errors.texts.join(QLatin1Char('\n')).toStdString();
    RecordingOutcome outcome;
    ASSERT_TRUE(stopRecording(*engine, &outcome));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outcome.endCode, 0);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    const double lost = double(outcome.framesLost) / 44100;
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds() + lost, ran))
        << audio.durationSeconds() << " s in the file, " << lost << " s reported lost";
    EXPECT_LE(lost, 3.5);
    if (outcome.framesLost > 0) {
        ASSERT_FALSE(outcome.lost.isEmpty());
        EXPECT_EQ(outcome.error.contains(QLatin1String("never arrived")), true);
    }
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
}

// The program itself stopped (a swapping machine, a debugger, a suspend) for longer than the
// server keeps audio for it (about 24 s): the loss is reported with when it began, and the file
// plus the loss is the time the take ran.
TEST(EngineStall, AProgramStoppedLongerThanTheServerKeepsAudioReportsTheLoss) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString path =
        testenv::makeTempDir(QStringLiteral("stopped")) + QStringLiteral("/Rec.flac");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(RECORD_CHILD_PATH),
                {path, QString::number(int(libZPlay::sfFLAC)), QStringLiteral("ToneMic")});
    ASSERT_TRUE(child.waitForStarted(5000));
    auto reap = qScopeGuard([&] {
        ::kill(pid_t(child.processId()), SIGCONT);
        child.kill();
        child.waitForFinished(5000);
    });
    ASSERT_TRUE(testenv::waitFor(
        [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("recording"));
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(1000);
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGSTOP), 0);
    QThread::msleep(30000);
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGCONT), 0);
    QThread::msleep(2000);
    const double ran = wall.elapsed() / 1000.0;
    child.closeWriteChannel();  // Stop
    ASSERT_TRUE(testenv::waitFor(
        [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 15000));
    const QList<QByteArray> report = child.readLine().trimmed().split(' ');
    ASSERT_EQ(report.size(), 9) << report.join(' ').toStdString();
    ASSERT_EQ(report[0], QByteArray("finished"));
    const double lost = report[4].toDouble() / 44100;
    const int gaps = report[6].toInt();
    EXPECT_EQ(report[8].toInt(), 0) << "the take ended by itself";
    // Its exit may have been noticed already while its last line was awaited; waitForFinished()
    // says false for a process that is gone.
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(5000))
        << "the child hangs on its way out:\n"
        << testenv::stacksOf(child.processId()).toStdString();
    reap.dismiss();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    std::printf("take: %.2f s in the file, %.2f s reported lost in %d gaps, %.2f s ran\n",
                audio.durationSeconds(), lost, gaps, ran);
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds() + lost, ran))
        << audio.durationSeconds() << " s in the file, " << lost << " s reported lost, " << ran
        << " s ran";
    EXPECT_EQ(gaps > 0, lost > 0);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
}

// With the server stopped, nothing the window calls waits on it: the take is refused within the
// capture's own limit, naming the real cause, and works again once the server is back.
TEST(EngineStall, AStartWhileTheServerDoesNotAnswerFailsInTimeAndNeverWaits) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    auto engine = CreateEngine();
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    const QString dir = testenv::makeTempDir(QStringLiteral("noanswer"));
    const QString path = dir + QStringLiteral("/Rec.mp3");
    {
        StoppedServer stalled(server);
        ASSERT_TRUE(stalled.stopped());
        QElapsedTimer calls;
        calls.start();
        EXPECT_GT(engine->EnumerateInputs(), 0);
        ASSERT_TRUE(engine->SelectInput(input));
        ASSERT_TRUE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->SetOutputFile(path, libZPlay::sfMp3, 0));
        TakeWatch take(*engine);
        ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
        // Well under the time the server could hold a caller (a correctness check, not speed).
        EXPECT_LT(calls.elapsed(), 1000);
        QElapsedTimer refused;
        refused.start();
        ASSERT_TRUE(testenv::waitFor([&] { return take.finished > 0; },
                                     CaptureSource::kStartTimeoutMs + 3000));
        EXPECT_LT(refused.elapsed(), CaptureSource::kStartTimeoutMs + 2000);
        EXPECT_EQ(take.started, 0);
        EXPECT_FALSE(take.last.started);
        EXPECT_TRUE(take.last.error.contains(QLatin1String("does not answer")))
            << take.last.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // Back: the next take records.
    const QString again = dir + QStringLiteral("/Again.wav");
    ASSERT_TRUE(
        testenv::waitFor([&] { return findInput(*engine, QStringLiteral("ToneMic")) >= 0; }, 5000));
    ASSERT_TRUE(startRecording(*engine, findInput(*engine, QStringLiteral("ToneMic")), again,
                               libZPlay::sfWav));
    testenv::spin(1000);
    ASSERT_TRUE(stopRecording(*engine));
    EXPECT_TRUE(decodeAudioFile(again).ok);
}
