// What a recording reports about itself: audio dropped when the writer falls behind, and the
// outcome (file, frames written and dropped, the rescue folder handed to the writer).

#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <mutex>
#include <thread>

using namespace enginetest;

namespace {

// What the engine did with the writers it was given.
struct WriterSpy {
    QString rescueFolder;
    int created = 0;
};

// The real writer, made slow: each write waits first, as a busy disk or CPU would make it.
class SlowWriter : public AudioFileWriter {
public:
    SlowWriter(std::unique_ptr<AudioFileWriter> inner, int delayMs, WriterSpy* spy)
        : m_inner(std::move(inner)), m_delayMs(delayMs), m_spy(spy) {}

    bool write(const std::int16_t* interleaved, std::int64_t frames) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        return m_inner->write(interleaved, frames);
    }
    bool flush() override { return m_inner->flush(); }
    bool syncToStorage() override { return m_inner->syncToStorage(); }
    bool flushToDisk() override { return m_inner->flushToDisk(); }
    bool finish() override { return m_inner->finish(); }
    QString errorString() const override { return m_inner->errorString(); }
    std::int64_t framesWritten() const override { return m_inner->framesWritten(); }
    void setRescueFolder(const QString& folder) override {
        m_spy->rescueFolder = folder;  // on the session thread, which is joined before it is read
        m_inner->setRescueFolder(folder);
    }
    QString finalPath() const override { return m_inner->finalPath(); }
    bool rescued() const override { return m_inner->rescued(); }

private:
    std::unique_ptr<AudioFileWriter> m_inner;
    int m_delayMs;
    WriterSpy* m_spy;
};

RecorderEngine::WriterFactory slowWriters(int delayMs, WriterSpy* spy) {
    // Called on the session thread.
    return [delayMs, spy](const QString& path, libZPlay::TStreamFormat format,
                          QString* error) -> std::unique_ptr<AudioFileWriter> {
        auto inner = AudioFileWriter::create(path, format, error);
        if (!inner) return nullptr;
        ++spy->created;
        return std::make_unique<SlowWriter>(std::move(inner), delayMs, spy);
    };
}

// Collects the recording category's warnings, which come from the encoder thread.
class WarningLog {
public:
    WarningLog() {
        s_self = this;
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QStringList lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
        if (type == QtWarningMsg && ctx.category &&
            QLatin1String(ctx.category) == "vospa.recording") {
            std::lock_guard lock(s_self->m_mutex);
            s_self->m_lines << text;
        }
    }
    static inline WarningLog* s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

class EngineDrops : public testing::TestWithParam<FormatCase> {};

}  // namespace

// A writer that manages about two thirds of real time and a ring of 0.1 s: audio is dropped, the
// drops are counted and logged, and what was written plus what was dropped is what was captured.
TEST_P(EngineDrops, SlowWriterDropsAreCountedAndTheFileStillDecodes) {
    VOSPA_REQUIRE_SOUND_SERVER();
    RecorderEngine engine;
    const int input = findInput(engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    WriterSpy spy;
    engine.setWriterFactoryForTesting(slowWriters(150, &spy));
    engine.setRingCapacityForTesting(4410);
    const QString path = testenv::makeTempDir(QStringLiteral("drops")) + QStringLiteral("/Rec.") +
                         QString::fromLatin1(GetParam().ext);
    WarningLog log;

    ASSERT_TRUE(startRecording(engine, input, path, GetParam().code));
    QElapsedTimer wall;
    wall.start();
    testenv::spin(3000);
    const double capturedSeconds = wall.elapsed() / 1000.0;
    RecordingOutcome outcome;
    ASSERT_TRUE(stopRecording(engine, &outcome));
    EXPECT_EQ(spy.created, 1);
    EXPECT_EQ(outcome.path, engine.lastRecording().path);
    EXPECT_EQ(outcome.path, path);
    EXPECT_FALSE(outcome.rescued);
    EXPECT_GT(outcome.framesDropped, 44100 / 2) << "a writer this slow must lose audio";
    EXPECT_FALSE(outcome.error.isEmpty());
    const QStringList warnings = log.lines();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const QString& w) {
        return w.contains(QLatin1String("dropp"));
    })) << warnings.join(QLatin1Char('\n')).toStdString();

    const DecodedAudio audio = decodeAudioFile(path);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.decodeErrors, 0) << audio.errorMessages.join(", ").toStdString();
    EXPECT_NEAR(audio.durationSeconds(), double(outcome.framesWritten) / 44100, 0.1);
    EXPECT_NEAR(audio.durationSeconds() + double(outcome.framesDropped) / 44100, capturedSeconds,
                0.3);
    // Still the tone; the splices where audio was dropped smear its spectrum by a few hertz.
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineDrops,
                         testing::Values(FormatCase{libZPlay::sfWav, "wav"},
                                         FormatCase{libZPlay::sfMp3, "mp3"}),
                         formatName);

// A writer that keeps up loses nothing; the outcome describes the take until the next one starts,
// and every new writer is given the rescue folder.
TEST(EngineOutcome, DescribesTheLastTakeUntilTheNextStarts) {
    VOSPA_REQUIRE_SOUND_SERVER();
    RecorderEngine engine;
    const int input = findInput(engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    WriterSpy spy;
    engine.setWriterFactoryForTesting(slowWriters(0, &spy));
    const QString dir = testenv::makeTempDir(QStringLiteral("outcome"));
    const QString rescue = testenv::makeTempDir(QStringLiteral("rescue"));
    engine.setRescueFolder(rescue);
    EXPECT_TRUE(engine.lastRecording().path.isEmpty());

    const QString first = dir + QStringLiteral("/first.flac");
    ASSERT_TRUE(startRecording(engine, input, first, libZPlay::sfFLAC));
    testenv::spin(1500);
    ASSERT_TRUE(stopRecording(engine));
    EXPECT_EQ(spy.rescueFolder, rescue);
    const RecordingOutcome outcome = engine.lastRecording();
    EXPECT_EQ(outcome.path, first);
    EXPECT_FALSE(outcome.rescued);
    EXPECT_EQ(outcome.framesDropped, 0);
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    const DecodedAudio audio = decodeAudioFile(first);
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_NEAR(double(outcome.framesWritten) / 44100, audio.durationSeconds(), 0.05);
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 1.5));

    spy.rescueFolder.clear();
    const QString second = dir + QStringLiteral("/second.wav");
    ASSERT_TRUE(startRecording(engine, input, second, libZPlay::sfWav));
    EXPECT_TRUE(engine.lastRecording().path.isEmpty()) << "the outcome outlived the next Play";
    testenv::spin(300);
    ASSERT_TRUE(stopRecording(engine));
    EXPECT_EQ(spy.rescueFolder, rescue);
    EXPECT_EQ(engine.lastRecording().path, second);
    EXPECT_EQ(spy.created, 2);
}
