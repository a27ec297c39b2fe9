// A recording that loses its input, one whose file cannot be created, and one whose writes fail.

#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <csignal>

using namespace enginetest;

namespace {

// Counts engineError signals and keeps the code and text of the last one; with the engine as
// context object, an emission from another thread reaches the lambda as a queued call.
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

class EngineDeviceLost : public testing::TestWithParam<FormatCase> {};

}  // namespace

TEST_P(EngineDeviceLost, EndsTheRecordingKeepsTheFileAndReportsIt) {
    VOSPA_REQUIRE_SOUND_SERVER();
    VanishingInput vanish;
    ASSERT_TRUE(vanish.load());
    auto engine = CreateEngine();
    // The input is looked up by name only once the engine lists it, since findInput runs once and
    // is not retried.
    ASSERT_TRUE(waitForInput(*engine, QStringLiteral("VanishMic"), true));
    const int input = findInput(*engine, QStringLiteral("VanishMic"));
    ErrorCatcher errors;
    errors.watch(*engine);
    const QString path = testenv::makeTempDir(QStringLiteral("lost")) + QStringLiteral("/Rec.") +
                         QString::fromLatin1(GetParam().ext);

    ASSERT_TRUE(startRecording(*engine, input, path, GetParam().code));
    QElapsedTimer captured;
    captured.start();
    testenv::spin(1500);
    ASSERT_TRUE(vanish.unload());
    // The clock is read right after the unload, so capturedSeconds is how long the input really
    // fed the take.
    const double capturedSeconds = captured.elapsed() / 1000.0;

    ASSERT_TRUE(testenv::waitFor([&] { return errors.count > 0; }, 5000))
        << "no engineError after the input vanished";
    // The loss must be reported exactly once, with the DeviceLost code and the vanished input's
    // name in the text.
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(errors.code, int(EngineErrorCode::DeviceLost));
    EXPECT_TRUE(errors.text.contains(QStringLiteral("VanishMic"))) << errors.text.toStdString();
    auto* qt = qobject_cast<RecorderEngine*>(engine.get());
    ASSERT_NE(qt, nullptr);
    EXPECT_FALSE(qt->isRecording());
    // By the time the error arrives the outcome says what became of the take.
    const RecordingOutcome outcome = engine->lastRecording();
    EXPECT_EQ(outcome.path, path);
    EXPECT_EQ(outcome.error, errors.text);
    // Stop after the engine ended the take itself still succeeds, and the 300 ms spin shows it
    // raises no second error.
    EXPECT_TRUE(engine->Stop());
    testenv::spin(300);
    EXPECT_EQ(errors.count, 1);

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // Up to the moment the input vanished, and nothing after it: PulseAudio moves the stream to
    // another source, whose audio must not end up in this file.
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), capturedSeconds));
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
    // framesWritten at 44100 frames a second must match the decoded length within 0.05 s; 1.5 s is
    // 66150 frames.
    EXPECT_NEAR(double(outcome.framesWritten) / 44100, audio.durationSeconds(), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineDeviceLost,
                         testing::Values(FormatCase{libZPlay::sfMp3, "mp3"},
                                         FormatCase{libZPlay::sfFLAC, "flac"},
                                         FormatCase{libZPlay::sfWav, "wav"}),
                         formatName);

TEST(EngineFaults, DestinationThatCannotBeCreatedFailsAndLeavesNoFile) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString dir = testenv::makeTempDir(QStringLiteral("baddest"));
    // A regular file used as a folder and a chain of missing folders are two ways for file
    // creation to fail.
    const QString regular = dir + QStringLiteral("/plain-file");
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    const QStringList paths = {regular + QStringLiteral("/Rec.mp3"),
                               dir + QStringLiteral("/missing/folder/Rec.wav")};
    auto engine = CreateEngine();
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto format = path.endsWith(QLatin1String("mp3")) ? libZPlay::sfMp3 : libZPlay::sfWav;
        ASSERT_TRUE(engine->SelectInput(input));
        ASSERT_TRUE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->SetOutputFile(path, format, 0));
        // The file is made on the engine's own thread: the failure comes as the take's end.
        TakeWatch take(*engine);
        // Play itself accepts the take; the failure arrives later as the take's end, with started
        // never set and no file left behind.
        ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
        ASSERT_TRUE(testenv::waitFor([&] { return take.finished > 0; }, kStartWaitMs));
        EXPECT_EQ(take.started, 0);
        EXPECT_FALSE(take.last.started);
        EXPECT_FALSE(take.last.fileExisted);
        EXPECT_FALSE(take.last.error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(engine->isRecording());
        // Stop succeeds after the failed take, and each pass selects, opens and sets the output
        // again before its Play.
        EXPECT_TRUE(engine->Stop());
    }
    // The engine still records afterwards.
    const QString good = dir + QStringLiteral("/good.wav");
    ASSERT_TRUE(startRecording(*engine, input, good, libZPlay::sfWav));
    testenv::spin(500);
    ASSERT_TRUE(stopRecording(*engine));
    EXPECT_TRUE(decodeAudioFile(good).ok);
}

// A file-size limit makes the disk refuse further writes part-way through, as a full disk would.
TEST(EngineFaults, FailedWriteEndsTheRecordingAndReportsIt) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    ErrorCatcher errors;
    errors.watch(*engine);
    const QString path = testenv::makeTempDir(QStringLiteral("full")) + QStringLiteral("/Rec.wav");

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that passing the size limit makes the write fail instead of ending the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 176400 is 44100 frames a second times two channels times two bytes, so the limit is 88200
    // bytes.
    small.rlim_cur = 176400 / 2;  // half a second of wav
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const bool started = startRecording(*engine, input, path, libZPlay::sfWav);
    const bool reported = started && testenv::waitFor([&] { return errors.count > 0; }, 5000);
    // The limit and handler are restored before any ASSERT, since a failing ASSERT returns from
    // the test and would leave the whole process limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(started);
    ASSERT_TRUE(reported) << "no engineError after the writes failed";
    EXPECT_EQ(errors.code, int(EngineErrorCode::WriteFailed));
    EXPECT_FALSE(errors.text.isEmpty());
    EXPECT_EQ(engine->lastRecording().path, path);
    // The outcome's error must begin with the reported text; it may carry more after it.
    EXPECT_TRUE(engine->lastRecording().error.startsWith(errors.text))
        << engine->lastRecording().error.toStdString();
    EXPECT_FALSE(qobject_cast<RecorderEngine*>(engine.get())->isRecording());
    EXPECT_TRUE(engine->Stop());

    // What reached the disk is still a readable recording of the tone.
    QString repairError;
    // The header is repaired before decoding; only the decode result below is checked.
    repairWavHeader(path, &repairError);
    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    // The file must hold real audio yet no more than the 88200-byte limit allows, about half a
    // second, with a little margin.
    EXPECT_GT(audio.durationSeconds(), 0.2);
    EXPECT_LE(audio.durationSeconds(), 0.55);
}
