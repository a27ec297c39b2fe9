// Preview: files this program writes are decoded and played to the speakers.

#include "PlaybackDecoder.h"
#include "RecorderEngine.h"
#include "RecordingFormats.h"
#include "engine_test_util.h"
#include "sound_server_util.h"
#ifdef VOSPA_HAVE_PULSE
#include "PulseCapture.h"
#endif

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <csignal>
#include <thread>

#ifdef VOSPA_HAVE_PULSE
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

using namespace enginetest;

namespace {

class PreviewDecode : public testing::TestWithParam<FormatCase> {};

#ifdef VOSPA_HAVE_PULSE

constexpr int kRate = 44100;

std::size_t samplesOf(double seconds) {
    return std::size_t(seconds * kRate);
}

// How long the tone is heard in `mono`, counted in 10 ms windows.
double loudSeconds(const std::vector<float>& mono) {
    double loud = 0;
    for (std::size_t at = 0; at + 441 <= mono.size(); at += 441) {
        const std::vector<float> window(mono.begin() + std::ptrdiff_t(at),
                                        mono.begin() + std::ptrdiff_t(at + 441));
        if (rmsDbfs(window, kRate) > -20.0) loud += 0.01;
    }
    return loud;
}

// The ends the engine reported (engineError): their codes and texts.
struct PreviewErrors {
    std::vector<int> codes;
    QStringList texts;
    explicit PreviewErrors(AudioEngine& engine) {
        m_connection = QObject::connect(&engine, &AudioEngine::engineError, &engine,
                                        [this](int code, const QString& text) {
                                            codes.push_back(code);
                                            texts << text;
                                        });
    }
    ~PreviewErrors() { QObject::disconnect(m_connection); }
    PreviewErrors(const PreviewErrors&) = delete;
    PreviewErrors& operator=(const PreviewErrors&) = delete;
    void clear() {
        codes.clear();
        texts.clear();
    }
    std::string all() const { return texts.join(QLatin1Char('\n')).toStdString(); }

private:
    QMetaObject::Connection m_connection;
};

// Hears what the speakers play, through our own PulseAudio capture of their monitor. Unlike Qt
// Multimedia's client (SpeakerListener), whose connection is the program's one and never comes
// back once the server was away for a few seconds, each listener connects afresh: it hears a
// server that was restarted.
class MonitorListener {
public:
    MonitorListener() : m_mono(kCapacity) {}
    ~MonitorListener() { stop(); }
    MonitorListener(const MonitorListener&) = delete;
    MonitorListener& operator=(const MonitorListener&) = delete;

    // Starts listening, and waits until the first audio came.
    bool start() {
        m_source = PulseCaptureBackend().createSource();
        QString error;
        if (!m_source->start(
                QStringLiteral("speakers_mon"), formats::recordingAudioFormat(),
                [this](const char* data, std::size_t bytes) { take(data, bytes); },
                [this](const QString&) { m_lost.store(true); }, &error)) {
            ADD_FAILURE() << "cannot listen to the speakers: " << error.toStdString();
            return false;
        }
        return testenv::waitFor([&] { return mark() > 0; }, 5000);
    }
    void stop() {
        if (m_source) m_source->stop();
    }

    // Mono samples heard so far.
    std::size_t mark() const { return m_count.load(std::memory_order_acquire); }
    std::vector<float> since(std::size_t from) const { return between(from, mark()); }
    std::vector<float> last(double seconds) const {
        const std::size_t now = mark();
        const auto n = std::size_t(seconds * kRate);
        return between(now > n ? now - n : 0, now);
    }
    std::vector<float> between(std::size_t from, std::size_t to) const {
        to = std::min(to, mark());
        from = std::min(from, to);
        return {m_mono.begin() + std::ptrdiff_t(from), m_mono.begin() + std::ptrdiff_t(to)};
    }
    // Waits until the last tenth of a second heard is loud: something plays.
    bool waitForSound(int ms) const {
        return testenv::waitFor(
            [&] {
                const std::size_t n = mark();
                return n >= samplesOf(0.1) && rmsDbfs(since(n - samplesOf(0.1)), kRate) > -20.0;
            },
            ms);
    }
    // Waits until `seconds` have been heard since `from`; false when the listening stopped.
    bool waitUntilHeard(std::size_t from, double seconds) const {
        const std::size_t until = from + samplesOf(seconds);
        return testenv::waitFor([&] { return mark() >= until || m_lost.load(); },
                                int(seconds * 1000) + 5000) &&
               mark() >= until;
    }

private:
    // More than any test listens for: the capture callback must not allocate.
    static constexpr std::size_t kCapacity = 120 * kRate;

    // On the capture thread. A piece may end inside a frame; the next one continues it.
    void take(const char* data, std::size_t bytes) {
        std::size_t n = m_count.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < bytes; ++i) {
            m_frame[m_frameBytes++] = data ? data[i] : 0;
            if (m_frameBytes < sizeof m_frame) continue;
            m_frameBytes = 0;
            if (n == m_mono.size()) continue;
            std::int16_t l, r;
            std::memcpy(&l, m_frame, 2);
            std::memcpy(&r, m_frame + 2, 2);
            m_mono[n++] = (float(l) + float(r)) / 65536.0f;
        }
        m_count.store(n, std::memory_order_release);
    }

    std::vector<float> m_mono;  // the first m_count are heard
    std::atomic<std::size_t> m_count{0};
    std::atomic<bool> m_lost{false};
    char m_frame[4] = {};  // the capture thread's own
    std::size_t m_frameBytes = 0;
    std::unique_ptr<CaptureSource> m_source;
};

// The test server stopped (SIGSTOP) for the scope, as a hung server would be. Resumed when the
// scope ends, and by a watchdog should the test itself hang on the server: the next test must
// find it running.
class StoppedServer {
public:
    static constexpr int kLimitMs = 60000;

    explicit StoppedServer(const PrivateServer& server)
        : m_server(server), m_wake(::eventfd(0, EFD_CLOEXEC)) {
        m_stopped = m_wake >= 0 && m_server.signal(SIGSTOP);
        if (m_stopped)
            m_watchdog = std::thread([this] {
                pollfd wake{m_wake, POLLIN, 0};
                if (::poll(&wake, 1, kLimitMs) == 0) m_server.signal(SIGCONT);
            });
    }
    ~StoppedServer() {
        if (m_watchdog.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(m_wake, &one, sizeof one);
            m_watchdog.join();
        }
        if (m_stopped) m_server.signal(SIGCONT);
        if (m_wake >= 0) ::close(m_wake);
    }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

    bool stopped() const { return m_stopped; }

private:
    const PrivateServer& m_server;
    const int m_wake;
    bool m_stopped = false;
    std::thread m_watchdog;
};

#define VOSPA_REQUIRE_PULSE_PREVIEW()                                                       \
    do {                                                                                    \
        VOSPA_REQUIRE_SOUND_SERVER();                                                       \
        if (!PulseCaptureBackend::useClientApi())                                           \
            GTEST_SKIP() << "previews play through Qt Multimedia (VOSPA_AUDIO_BACKEND=qt)"; \
    } while (0)

#endif  // VOSPA_HAVE_PULSE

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

// Every format tells its length without being decoded, and jumps to a place asked from another
// thread: what is read after the jump is the rest of the file, and the clock says where it is.
TEST_P(PreviewDecode, TellsItsLengthAndJumpsWhereAsked) {
    const QString path = testenv::makeTempDir(QStringLiteral("seek")) + QStringLiteral("/t.") +
                         QString::fromLatin1(GetParam().ext);
    ASSERT_TRUE(writeToneFile(path, GetParam().code, 440, 4.0));
    std::int64_t probed = -1;
    QString error;
    ASSERT_TRUE(PlaybackDecoder::probeLength(path, &probed, &error)) << error.toStdString();
    EXPECT_NEAR(double(probed), 4000.0, 100.0);

    auto decoder = PlaybackDecoder::open(path, &error);
    ASSERT_TRUE(decoder) << error.toStdString();
    auto clock = std::make_shared<PlaybackClock>();
    decoder->setClock(clock);
    EXPECT_EQ(clock->lengthMs.load(), probed);
    std::vector<char> buf(4096);
    ASSERT_GT(decoder->read(buf.data(), std::int64_t(buf.size())), 0);
    clock->seekToMs.store(3000);
    std::int64_t after = 0;
    for (std::int64_t n; (n = decoder->read(buf.data(), std::int64_t(buf.size()))) > 0;) after += n;
    EXPECT_NEAR(double(after) / 4 / 44100, 1.0, 0.1) << "the rest of the file after 3 s";
    EXPECT_NEAR(double(clock->playedFrames.load()) / 44100, 4.0, 0.1);
    EXPECT_EQ(clock->seekToMs.load(), -1) << "the jump was taken";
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

#ifdef VOSPA_HAVE_PULSE
    // Our own client: Qt Multimedia's PulseAudio client can abort in libpulse when the process
    // ends (an operation's callback after its release), after every check has passed.
    MonitorListener ears;
#else
    SpeakerListener ears;
#endif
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

#ifdef VOSPA_HAVE_PULSE

// A sound server that went away and came back: previews play again, without a restart of the
// program. Qt Multimedia's own client tries once to reconnect, three seconds on, and never again.
TEST(PreviewPlay, PlaysAgainAfterTheSoundServerCameBack) {
    VOSPA_REQUIRE_PULSE_PREVIEW();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    const QString dir = testenv::makeTempDir(QStringLiteral("restart"));
    const QString file = dir + QStringLiteral("/tone.wav");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfWav, 440, 3));
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);
    auto playsAndIsHeard = [&] {
        MonitorListener ears;
        if (!ears.start()) return false;
        if (!engine->OpenSourceW(file, libZPlay::sfAutodetect) || !engine->Play()) return false;
        const std::size_t mark = ears.mark();
        const bool listened = ears.waitUntilHeard(mark, testenv::kServerLatencySeconds + 0.8);
        const std::vector<float> heard =
            ears.since(mark + samplesOf(testenv::kServerLatencySeconds));
        engine->Stop();
        engine->Close();
        return listened && rmsDbfs(heard, kRate) > -30.0 &&
               std::abs(dominantFrequency(heard, kRate) - 440.0) < 5.0;
    };
    ASSERT_TRUE(playsAndIsHeard()) << errors.all();
    ASSERT_TRUE(server.stop());
    bool restarted = false;
    auto restart = qScopeGuard([&] {
        if (!restarted) server.start();
    });
    // While it is away (its socket gone, so Qt Multimedia is asked) a preview fails to start,
    // and says why.
    errors.clear();
    ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
    ASSERT_TRUE(engine->Play());
    ASSERT_TRUE(testenv::waitFor([&] { return !errors.codes.empty(); },
                                 CaptureSource::kStartTimeoutMs + 1000));
    EXPECT_EQ(errors.codes.front(), int(EngineErrorCode::PlaybackNotStarted)) << errors.all();
    EXPECT_FALSE(errors.texts.front().isEmpty());
    EXPECT_FALSE(engine->isPlaying());
    // Away for longer than Qt Multimedia's own one try to reconnect, three seconds on.
    testenv::spin(5000);
    ASSERT_TRUE(server.start());
    restarted = true;
    // The first preview after it plays: each makes its own connection.
    errors.clear();
    EXPECT_TRUE(playsAndIsHeard()) << errors.all();
}

// A server that has stopped answering (SIGSTOP, as a hung one): Play returns at once, and the
// preview gives up after the start's time limit; Stop while it waits returns at once too.
TEST(PreviewPlay, AHungSoundServerNeverHoldsUpTheCaller) {
    VOSPA_REQUIRE_PULSE_PREVIEW();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    const QString file = testenv::makeTempDir(QStringLiteral("hung")) + QStringLiteral("/t.wav");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfWav, 440, 3));
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);
    const int allowanceMs = int(testenv::kServerLatencySeconds * 1000);
    {
        StoppedServer stopped(server);
        ASSERT_TRUE(stopped.stopped());
        QElapsedTimer took;
        took.start();
        ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
        EXPECT_LT(took.elapsed(), allowanceMs) << "Play waited for the server";
        EXPECT_TRUE(engine->isPlaying());
        ASSERT_TRUE(testenv::waitFor([&] { return !errors.codes.empty(); },
                                     CaptureSource::kStartTimeoutMs + allowanceMs))
            << "no end within the start's time limit";
        EXPECT_GE(took.elapsed(), CaptureSource::kStartTimeoutMs) << errors.all();
        EXPECT_EQ(errors.codes.front(), int(EngineErrorCode::PlaybackNotStarted));
        EXPECT_TRUE(
            errors.texts.front().contains(QLatin1String("the sound server does not answer")))
            << errors.all();
        EXPECT_FALSE(engine->isPlaying());

        ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->Play());
        // Well into the start's wait for the server.
        testenv::spin(1000);
        took.restart();
        EXPECT_TRUE(engine->Stop());
        EXPECT_TRUE(engine->Close());
        EXPECT_LT(took.elapsed(), allowanceMs) << "Stop waited for the server";
        EXPECT_FALSE(engine->isPlaying());
    }
    // The stopped preview reports nothing; the server, running again, plays the next one.
    testenv::spin(100);
    EXPECT_EQ(errors.codes.size(), 1u) << errors.all();
    MonitorListener ears;
    ASSERT_TRUE(ears.start());
    ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
    ASSERT_TRUE(engine->Play());
    const std::size_t mark = ears.mark();
    ASSERT_TRUE(ears.waitUntilHeard(mark, testenv::kServerLatencySeconds + 0.5));
    const std::vector<float> heard = ears.since(mark + samplesOf(testenv::kServerLatencySeconds));
    EXPECT_GT(rmsDbfs(heard, kRate), -20.0);
    EXPECT_NEAR(dominantFrequency(heard, kRate), 440.0, 5.0);
    EXPECT_EQ(errors.codes.size(), 1u) << errors.all();
}

// Pause silences the preview, and Resume brings the tone back.
TEST(PreviewPlay, PauseIsHeardAsSilenceAndResumeAsTheTone) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString file = testenv::makeTempDir(QStringLiteral("pause")) + QStringLiteral("/t.flac");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfFLAC, 440, 10));
    MonitorListener ears;
    ASSERT_TRUE(ears.start());
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);
    const double settle = testenv::kServerLatencySeconds;
    // What is heard from `settle` after `mark` on, for `seconds`.
    auto listen = [&](double seconds) {
        const std::size_t mark = ears.mark();
        EXPECT_TRUE(ears.waitUntilHeard(mark, settle + seconds));
        return ears.between(mark + samplesOf(settle), mark + samplesOf(settle + seconds));
    };

    ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
    ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
    std::vector<float> heard = listen(0.5);
    EXPECT_GT(rmsDbfs(heard, kRate), -20.0);
    EXPECT_NEAR(dominantFrequency(heard, kRate), 440.0, 5.0);

    ASSERT_TRUE(engine->Pause());
    heard = listen(1.0);
    EXPECT_LT(rmsDbfs(heard, kRate), -50.0) << "still heard while paused";
    EXPECT_TRUE(engine->isPaused());

    ASSERT_TRUE(engine->Resume());
    heard = listen(0.5);
    EXPECT_GT(rmsDbfs(heard, kRate), -20.0) << "not heard again after Resume";
    EXPECT_NEAR(dominantFrequency(heard, kRate), 440.0, 5.0);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FALSE(engine->isPaused());

    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
    EXPECT_TRUE(errors.codes.empty()) << errors.all();
}

// A file shorter than what the server keeps queued is played out whole, and the preview ends by
// itself once it has been heard: nothing is heard after the end.
TEST(PreviewPlay, AShortFileIsPlayedOutThenEndsByItself) {
    VOSPA_REQUIRE_SOUND_SERVER();
    constexpr double kLength = 0.15;
    const QString file = testenv::makeTempDir(QStringLiteral("short")) + QStringLiteral("/t.pcm");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfPCM, 440, kLength));
    MonitorListener ears;
    ASSERT_TRUE(ears.start());
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);

    ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
    const std::size_t start = ears.mark();
    ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
    ASSERT_TRUE(testenv::waitFor([&] { return !engine->isPlaying(); }, 5000))
        << "the preview did not end by itself";
    const std::size_t end = ears.mark();
    const double settle = testenv::kServerLatencySeconds;
    ASSERT_TRUE(ears.waitUntilHeard(end, settle + 0.5));
    // All of it was played before the end came (what was played by then has been heard within
    // the server's latency), and nothing after.
    EXPECT_NEAR(loudSeconds(ears.between(start, end + samplesOf(settle))), kLength, 0.03);
    EXPECT_LT(rmsDbfs(ears.since(end + samplesOf(settle)), kRate), -50.0) << "heard after the end";
    EXPECT_TRUE(errors.codes.empty()) << errors.all();
    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
}

// A preview tells where it is, jumps when asked and says when it played to its end.
TEST(PreviewPlay, PositionMovesOnAndAJumpNearTheEndEndsItSoon) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString file = testenv::makeTempDir(QStringLiteral("seek")) + QStringLiteral("/t.ogg");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfOgg, 440, 8.0));
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);
    int ended = 0;
    QObject::connect(engine.get(), &AudioEngine::playbackEnded, engine.get(), [&] { ++ended; });
    EXPECT_EQ(engine->playbackPositionMs(), -1);
    ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
    ASSERT_TRUE(engine->Play()) << engine->lastError().toStdString();
    ASSERT_TRUE(testenv::waitFor([&] { return engine->playbackPositionMs() > 300; }, 5000))
        << "the position does not move";
    EXPECT_NEAR(double(engine->playbackLengthMs()), 8000.0, 100.0);
    ASSERT_TRUE(engine->Seek(7000));
    EXPECT_GE(engine->playbackPositionMs(), 7000);
    // One second was left: the end comes long before the 7 s the file had still to play.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(testenv::waitFor([&] { return ended == 1; }, 5000)) << "no end after the jump";
    EXPECT_LT(clock.elapsed(), 1000 + qint64(testenv::kServerLatencySeconds * 1000) + 1000);
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_EQ(engine->playbackPositionMs(), -1);
    EXPECT_TRUE(errors.codes.empty()) << errors.all();
}

// The server going away while a preview plays ends it as a failed playback that says why.
TEST(PreviewPlay, ALostSoundServerFailsThePreview) {
    VOSPA_REQUIRE_PULSE_PREVIEW();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    const QString file = testenv::makeTempDir(QStringLiteral("lost")) + QStringLiteral("/t.wav");
    ASSERT_TRUE(writeToneFile(file, libZPlay::sfWav, 440, 20));
    auto engine = std::make_unique<RecorderEngine>();
    PreviewErrors errors(*engine);
    {
        MonitorListener ears;
        ASSERT_TRUE(ears.start());
        ASSERT_TRUE(engine->OpenSourceW(file, libZPlay::sfAutodetect));
        ASSERT_TRUE(engine->Play());
        ASSERT_TRUE(ears.waitForSound(5000)) << "the preview is not heard";
    }
    ASSERT_TRUE(server.kill());
    auto restart = qScopeGuard([&] { server.start(); });
    ASSERT_TRUE(testenv::waitFor([&] { return !errors.codes.empty(); }, 5000))
        << "the preview did not end";
    EXPECT_EQ(errors.codes.front(), int(EngineErrorCode::PlaybackFailed)) << errors.all();
    EXPECT_TRUE(errors.texts.front().contains(QLatin1String("the sound server went away")))
        << errors.all();
    EXPECT_FALSE(engine->isPlaying());
}

#endif  // VOSPA_HAVE_PULSE
