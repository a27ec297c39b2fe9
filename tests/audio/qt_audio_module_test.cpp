// Qt Multimedia is a module the program loads only on the Qt audio path (Windows, macOS, Linux
// without a PulseAudio server): recording and previewing through the PulseAudio client API never
// map it, and without the module the Qt path says why instead of failing silently. This binary
// links no Qt Multimedia itself, and each test runs in a process of its own (the module is
// loaded at most once per process).

#include "AudioFileWriter.h"
#include "engine_test_util.h"
#include "writer_tone.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(library);
}

bool qtMultimediaMapped() {
    return mapped("libQt6Multimedia") || mapped("libvospa-qtaudio");
}

// One second of the test tone in a wav file, for the preview.
QString writeTone(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("tone.wav"));
    QString error;
    auto writer = AudioFileWriter::create(path, libZPlay::sfWav, &error);
    const auto tone = writerTone(0, 44100);
    if (!writer || !writer->write(tone.data(), 44100) || !writer->finish()) return QString();
    return path;
}

}  // namespace

TEST(QtAudioModule, RecordingAndPreviewOnTheSoundServerNeverMapIt) {
    VOSPA_REQUIRE_SOUND_SERVER();
    qunsetenv("VOSPA_AUDIO_BACKEND");
    ASSERT_FALSE(qtMultimediaMapped()) << "the test binary itself maps Qt Multimedia";
    auto engine = CreateEngine();
    ASSERT_TRUE(waitForInputList(*engine));
    const int input = findInput(*engine, QStringLiteral("ToneMic"));
    ASSERT_GE(input, 0);
    const QString dir = testenv::makeTempDir(QStringLiteral("pulse-path"));
    const QString take = QDir(dir).filePath(QStringLiteral("take.mp3"));
    ASSERT_TRUE(startRecording(*engine, input, take, libZPlay::sfMp3));
    testenv::spin(500);
    ASSERT_TRUE(stopRecording(*engine));
    ASSERT_TRUE(engine->OpenSourceW(take, libZPlay::sfAutodetect));
    ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
    EXPECT_TRUE(testenv::waitFor([&] { return engine->playbackPositionMs() > 100; }, 5000));
    ASSERT_TRUE(engine->Stop());
    EXPECT_FALSE(qtMultimediaMapped()) << "recording or previewing mapped Qt Multimedia";
}

TEST(QtAudioModule, TheQtPathLoadsItAndListsTheInputs) {
    VOSPA_REQUIRE_SOUND_SERVER();
    qputenv("VOSPA_AUDIO_BACKEND", "qt");
    auto engine = CreateEngine();
    EXPECT_TRUE(waitForInputList(*engine)) << engine->inputsUnavailableReason().toStdString();
    EXPECT_GE(findInput(*engine, QStringLiteral("ToneMic")), 0);
    EXPECT_TRUE(mapped("libvospa-qtaudio"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
}

TEST(QtAudioModule, MissingIsAClearErrorOnTheQtPath) {
    const QString missing =
        QDir::temp().filePath(QStringLiteral("no-such-dir/libvospa-qtaudio.so"));
    qputenv("VOSPA_QTAUDIO_MODULE", QFile::encodeName(missing));
    qputenv("VOSPA_AUDIO_BACKEND", "qt");
    const QString why =
        QStringLiteral("the program's Qt audio module is missing (%1)").arg(missing);
    auto engine = CreateEngine();
    testenv::spin(200);
    EXPECT_EQ(engine->EnumerateInputs(), 0);
    EXPECT_EQ(engine->inputsUnavailableReason(), why);

    const QString tone = writeTone(testenv::makeTempDir(QStringLiteral("qt-missing")));
    ASSERT_FALSE(tone.isEmpty());
    ASSERT_TRUE(engine->OpenSourceW(tone, libZPlay::sfAutodetect));
    EXPECT_FALSE(engine->Play());
    EXPECT_EQ(engine->lastError(), why);
    EXPECT_FALSE(qtMultimediaMapped());
}
