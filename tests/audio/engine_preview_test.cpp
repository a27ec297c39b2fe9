// Preview: files this program writes are decoded and played to the speakers.

#include "PlaybackDecoder.h"
#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QFile>

using namespace enginetest;

namespace {

class PreviewDecode : public testing::TestWithParam<FormatCase> {};

}  // namespace

// Every recording format comes back as the tone that went in, at its length.
TEST_P(PreviewDecode, DecodesWhatTheWriterWrote) {
    const QString path = testenv::makeTempDir(QStringLiteral("decode")) + QStringLiteral("/t.") +
                         QString::fromLatin1(GetParam().ext);
    ASSERT_TRUE(writeToneFile(path, GetParam().code, 440, 1.5));
    QString error;
    auto decoder = PlaybackDecoder::open(path, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    std::vector<float> mono;
    std::vector<char> buf(4000);  // a small, odd-sized read exercises the hand-out path
    for (;;) {
        const auto n = decoder->read(buf.data(), std::int64_t(buf.size()));
        ASSERT_EQ(n % 4, 0);
        if (n == 0) break;
        for (std::int64_t i = 0; i < n; i += 4) {
            std::int16_t l, r;
            std::memcpy(&l, buf.data() + i, 2);
            std::memcpy(&r, buf.data() + i + 2, 2);
            mono.push_back((float(l) + float(r)) / 65536.0f);
        }
    }
    EXPECT_TRUE(decoder->atEnd());
    EXPECT_NEAR(double(mono.size()) / 44100.0, 1.5, 0.1);
    EXPECT_NEAR(dominantFrequency(mono, 44100), 440.0, 3.0);
    EXPECT_GT(rmsDbfs(mono, 44100), -12.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PreviewDecode, testing::ValuesIn(allFormats()), formatName);

TEST(PreviewOpen, FilesThatAreNotAudioAreRefused) {
    const QString dir = testenv::makeTempDir(QStringLiteral("notaudio"));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QStringList paths = {
        write(QStringLiteral("notes.txt"), "These are notes, not sound.\n"),
        write(QStringLiteral("fake.wav"), "RIFF????WAVEjunkjunkjunk"),
        write(QStringLiteral("empty.pcm"), QByteArray()),
        dir + QStringLiteral("/missing.mp3"),
        dir,
    };
    auto engine = CreateEngine();
    int code = 0;
    QString text;
    QObject::connect(engine.get(), &AudioEngine::engineError, engine.get(),
                     [&](int c, const QString& t) {
                         code = c;
                         text = t;
                     });
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        code = 0;
        // The file is opened on the playback thread: the refusal comes as the preview's end.
        ASSERT_TRUE(engine->OpenSourceW(path, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->Play());
        ASSERT_TRUE(testenv::waitFor([&] { return code != 0; }, 5000)) << "no refusal";
        EXPECT_EQ(code, int(EngineErrorCode::PlaybackNotStarted));
        EXPECT_FALSE(text.isEmpty());
        auto* recorder = qobject_cast<RecorderEngine*>(engine.get());
        ASSERT_NE(recorder, nullptr);
        EXPECT_FALSE(recorder->isPlaying());
    }
    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
}

// Plays through the default output and listens on the speakers' monitor.
TEST(PreviewPlay, PlaysSwitchesStopsAndEndsByItself) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString dir = testenv::makeTempDir(QStringLiteral("preview"));
    const QString low = dir + QStringLiteral("/low.mp3");
    const QString high = dir + QStringLiteral("/high.wav");
    const QString shortFile = dir + QStringLiteral("/short.pcm");
    ASSERT_TRUE(writeToneFile(low, libZPlay::sfMp3, 440, 6));
    ASSERT_TRUE(writeToneFile(high, libZPlay::sfWav, 880, 6));
    ASSERT_TRUE(writeToneFile(shortFile, libZPlay::sfPCM, 440, 1));

    SpeakerListener ears;
    ASSERT_TRUE(ears.start());
    testenv::spin(500);
    auto engine = std::make_unique<RecorderEngine>();
    int errors = 0;
    QObject::connect(engine.get(), &AudioEngine::engineError, engine.get(),
                     [&](int, const QString&) { ++errors; });

    {
        const std::vector<float> before = ears.last(0.4);
        EXPECT_LT(rmsDbfs(before, 44100), -50.0) << "the speakers were not quiet to begin with";
    }

    ASSERT_TRUE(engine->OpenSourceW(low, libZPlay::sfAutodetect))
        << engine->lastError().toStdString();
    ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
    testenv::spin(1200);
    {
        const std::vector<float> heard = ears.last(0.5);
        EXPECT_GT(rmsDbfs(heard, 44100), -20.0);
        EXPECT_NEAR(dominantFrequency(heard, 44100), 440.0, 5.0);
    }

    // A second preview while the first plays switches to the new file.
    ASSERT_TRUE(engine->OpenSourceW(high, libZPlay::sfAutodetect))
        << engine->lastError().toStdString();
    ASSERT_TRUE(engine->Play());
    testenv::spin(1200);
    {
        const std::vector<float> heard = ears.last(0.5);
        EXPECT_GT(rmsDbfs(heard, 44100), -20.0);
        EXPECT_NEAR(dominantFrequency(heard, 44100), 880.0, 5.0);
    }

    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
    EXPECT_FALSE(engine->isPlaying());
    testenv::spin(800);
    EXPECT_LT(rmsDbfs(ears.last(0.4), 44100), -50.0) << "still playing after Stop and Close";

    // A short file ends by itself and the speakers go quiet.
    ASSERT_TRUE(engine->OpenSourceW(shortFile, libZPlay::sfAutodetect))
        << engine->lastError().toStdString();
    const std::size_t mark = ears.mark();
    ASSERT_TRUE(engine->Play());
    EXPECT_TRUE(testenv::waitFor([&] { return !engine->isPlaying(); }, 5000));
    testenv::spin(500);
    const std::vector<float> heard = ears.since(mark);
    EXPECT_NEAR(dominantFrequency(heard, 44100), 440.0, 5.0);
    // Nearly all of the second was heard before the player stopped by itself.
    double loud = 0;
    for (std::size_t at = 0; at + 441 <= heard.size(); at += 441) {
        std::vector<float> window(heard.begin() + std::ptrdiff_t(at),
                                  heard.begin() + std::ptrdiff_t(at + 441));
        if (rmsDbfs(window, 44100) > -20.0) loud += 0.01;
    }
    EXPECT_NEAR(loud, 1.0, 0.1);
    EXPECT_LT(rmsDbfs(ears.last(0.3), 44100), -50.0);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
}
