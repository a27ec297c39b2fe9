// Recording the 440 Hz test input into every format, with and without a pause.

#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace enginetest;

namespace {

class EngineCapture : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        VOSPA_REQUIRE_SOUND_SERVER();
        engine = CreateEngine();
        input = findInput(*engine, QStringLiteral("ToneMic"));
        ASSERT_GE(input, 0) << "no ToneMic input";
        path = testenv::makeTempDir(QStringLiteral("capture")) + QStringLiteral("/Rec.") +
               QString::fromLatin1(GetParam().ext);
    }

    std::unique_ptr<AudioEngine> engine;
    int input = -1;
    QString path;
};

void expectTone(const DecodedAudio& audio, double seconds) {
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_EQ(audio.sourceChannels, 2);
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), seconds));
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
    // The test tone never stops: any silence inside the file was put there by the recorder.
    EXPECT_LT(longestSilence(audio.mono, audio.sampleRate), 0.05);
}

}  // namespace

TEST_P(EngineCapture, RecordsTheToneForAsLongAsItRan) {
    ASSERT_TRUE(startRecording(*engine, input, path, GetParam().code));
    const float peak = spinWatchingPeaks(*engine, 3000);
    ASSERT_TRUE(stopRecording(*engine));
    // The tone plays at about -9 dBFS.
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(engine->peakLevel(0), 0.0f);
    expectTone(decodeAudioFile(path), 3.0);
}

TEST_P(EngineCapture, PausedTimeIsLeftOutWithoutAGap) {
    ASSERT_TRUE(startRecording(*engine, input, path, GetParam().code));
    QElapsedTimer wall;
    wall.start();
    testenv::spin(1500);
    ASSERT_TRUE(engine->Pause());
    const qint64 pausedAt = wall.elapsed();
    // The meters fall to zero while nothing is recorded.
    EXPECT_TRUE(testenv::waitFor([&] { return engine->peakLevel(0) == 0.0f; }, 500));
    testenv::spin(1000);
    ASSERT_TRUE(engine->Resume());
    const double pausedSeconds = (wall.elapsed() - pausedAt) / 1000.0;
    const float peak = spinWatchingPeaks(*engine, 1500);
    // The recording's wall time ends where Stop is asked for; finishing the file is not part of it.
    const double wallSeconds = wall.elapsed() / 1000.0;
    ASSERT_TRUE(stopRecording(*engine));
    EXPECT_GT(peak, 0.1f);
    const DecodedAudio audio = decodeAudioFile(path);
    expectTone(audio, 3.0);
    // The file is shorter than the wall time by the time spent paused (about a second): paused
    // audio kept, or a gap, would be off by a second.
    EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), wallSeconds - pausedSeconds));
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineCapture, testing::ValuesIn(allFormats()), formatName);

// The window keeps one recorder for every recording: Stop, then the Start sequence again.
TEST(EngineCaptureReuse, OneEngineRecordsOneFileAfterAnother) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    const QString dir = testenv::makeTempDir(QStringLiteral("reuse"));
    const QString first = dir + QStringLiteral("/first.wav");
    const QString second = dir + QStringLiteral("/second.mp3");

    ASSERT_TRUE(startRecording(*engine, input, first, libZPlay::sfWav));
    testenv::spin(1000);
    ASSERT_TRUE(stopRecording(*engine));
    const qint64 firstSize = QFileInfo(first).size();
    ASSERT_TRUE(startRecording(*engine, input, second, libZPlay::sfMp3));
    testenv::spin(1000);
    ASSERT_TRUE(stopRecording(*engine));
    EXPECT_TRUE(engine->Stop());  // a second Stop does nothing

    EXPECT_EQ(QFileInfo(first).size(), firstSize) << "the second recording touched the first file";
    for (const QString& path : {first, second}) {
        SCOPED_TRACE(path.toStdString());
        const DecodedAudio audio = decodeAudioFile(path);
        ASSERT_TRUE(audio.ok) << audio.error.toStdString();
        EXPECT_TRUE(testenv::lengthOfRun(audio.durationSeconds(), 1.0));
        EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
    }
    // Play without a new output file must not overwrite the last one.
    EXPECT_FALSE(engine->Play());
}
