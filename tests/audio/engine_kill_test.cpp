// A recording process killed without warning leaves a file that plays up to about its last second.

#include "engine_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace enginetest;

namespace {

class EngineKilled : public testing::TestWithParam<FormatCase> {};

void expectTone(const DecodedAudio& audio, double atLeast) {
    ASSERT_TRUE(audio.ok) << audio.error.toStdString();
    EXPECT_GE(audio.durationSeconds(), atLeast);
    EXPECT_LE(audio.durationSeconds(), 3.5);
    EXPECT_NEAR(dominantFrequency(audio.mono, audio.sampleRate), 440.0, 3.0);
}

}  // namespace

TEST_P(EngineKilled, FileKeepsAllButTheLastSecond) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString path = testenv::makeTempDir(QStringLiteral("kill")) + QStringLiteral("/Rec.") +
                         QString::fromLatin1(GetParam().ext);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(RECORD_CHILD_PATH),
                {path, QString::number(int(GetParam().code)), QStringLiteral("ToneMic")});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("recording"));
    testenv::spin(3000);
    child.kill();  // SIGKILL: no destructor, no trailer
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Three seconds ran; the file is pushed to disk at least once a second.
    const double atLeast = 3.0 - 1.0 - 0.25;
    if (GetParam().code == libZPlay::sfWav) {
        // Even without repair the header was kept current by the periodic flush.
        expectTone(decodeAudioFile(path), atLeast);
        QString error;
        ASSERT_TRUE(repairWavHeader(path, &error)) << error.toStdString();
    }
    expectTone(decodeAudioFile(path), atLeast);
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineKilled, testing::ValuesIn(allFormats()), formatName);
