// The PulseAudio backend on its own: which server it counts as configured, the list it keeps by
// itself (announced, refilled after the server died, with nothing waiting on a server that does
// not answer), and capture sources started and stopped in quick succession.

#include "PulseCapture.h"
#include "RecordingFormats.h"
#include "TestEnv.h"
#include "sound_server_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QScopeGuard>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

// Failure messages show texts as text (found by argument-dependent lookup, hence here).
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kNoServer = QStringLiteral("No sound server is running");
const QString kNoAnswer = QStringLiteral("The sound server does not answer");

// What the test allows on top of a time the code promises: scheduling, a busy machine and the
// thread checker's slowdown. A call that "returns at once" returns within it.
constexpr int kSlackMs = 1000;
// How soon after the server is back (its start script has returned, or it was resumed) the list
// must be complete again: the backend's retry period plus the server's start-up latency.
constexpr int kServerBackMs = 5000;

QStringList ids(const QList<CaptureDevice>& inputs) {
    QStringList out;
    for (const CaptureDevice& d : inputs) out << d.id;
    return out;
}

// The test server's inputs as the backend must list them: `defaultId` first and marked as the
// default, no input after a monitor, the sink's monitor known as such.
bool isTestList(const QList<CaptureDevice>& inputs,
                const QString& defaultId = QStringLiteral("mic")) {
    if (inputs.size() < 3 || inputs.first().id != defaultId || !inputs.first().isDefault)
        return false;
    bool seenMonitor = false;
    for (qsizetype i = 1; i < inputs.size(); ++i) {
        if (inputs[i].isDefault || (seenMonitor && !inputs[i].isMonitor)) return false;
        seenMonitor = seenMonitor || inputs[i].isMonitor;
    }
    auto has = [&](const char* id, const char* description, bool monitor) {
        return std::any_of(inputs.begin(), inputs.end(), [&](const CaptureDevice& d) {
            return d.id == QLatin1String(id) && d.description == QLatin1String(description) &&
                   d.isMonitor == monitor;
        });
    };
    return has("mic", "ToneMic", false) && has("speakers.monitor", "Monitor of Speakers", true);
}

// Everything the backend announced, each as the backend listed it when the announcement came.
class Announcements {
public:
    struct Seen {
        QList<CaptureDevice> inputs;
        QString reason;
    };

    explicit Announcements(CaptureBackend& backend)
        : m_connection(QObject::connect(
              &backend, &CaptureBackend::inputsChanged, &backend, [this, &backend] {
                  m_seen.push_back({backend.inputs(), backend.unavailableReason()});
              })) {}
    ~Announcements() { QObject::disconnect(m_connection); }
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    // Waits for an announcement, after those already waited for, that `wanted` accepts.
    bool waitFor(const std::function<bool(const Seen&)>& wanted, int ms) {
        return testenv::waitFor(
            [&] {
                while (m_next < m_seen.size())
                    if (wanted(m_seen[m_next++])) return true;
                return false;
            },
            ms);
    }
    bool waitForTestList(int ms) {
        return waitFor([](const Seen& s) { return s.reason.isEmpty() && isTestList(s.inputs); },
                       ms);
    }
    bool waitForNone(const QString& reason, int ms) {
        return waitFor([&](const Seen& s) { return s.inputs.isEmpty() && s.reason == reason; }, ms);
    }

    // For failure messages.
    std::string history() const {
        std::string out;
        for (const Seen& s : m_seen)
            out += "\n  [" + ids(s.inputs).join(QStringLiteral(", ")).toStdString() + "] \"" +
                   s.reason.toStdString() + "\"";
        return out.empty() ? std::string(" (none)") : out;
    }

private:
    QMetaObject::Connection m_connection;
    std::vector<Seen> m_seen;
    std::size_t m_next = 0;
};

// The test server stopped (SIGSTOP) for the scope, as a hung server would be. It is resumed when
// the scope ends, and by a watchdog after kLimitMs should the test itself hang on the server:
// the shared server must always run again for the next test.
class PausedServer {
public:
    static constexpr int kLimitMs = 30000;

    explicit PausedServer(const PrivateServer& server)
        : m_server(server), m_wake(::eventfd(0, EFD_CLOEXEC)) {
        m_paused = m_server.signal(SIGSTOP);
        if (m_paused)
            m_watchdog = std::thread([this] {
                pollfd wake{m_wake, POLLIN, 0};
                if (::poll(&wake, 1, kLimitMs) == 0) m_server.signal(SIGCONT);
            });
    }
    ~PausedServer() { resume(); }
    PausedServer(const PausedServer&) = delete;
    PausedServer& operator=(const PausedServer&) = delete;

    bool paused() const { return m_paused; }
    void resume() {
        if (m_watchdog.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(m_wake, &one, sizeof one);
            m_watchdog.join();
        }
        if (m_paused) m_server.signal(SIGCONT);
        m_paused = false;
        if (m_wake >= 0) ::close(m_wake);
        m_wake = -1;
    }

private:
    const PrivateServer& m_server;
    int m_wake;
    bool m_paused = false;
    std::thread m_watchdog;
};

// What a capture's callbacks saw.
struct CaptureLog {
    std::atomic<qint64> bytes{0};
    std::atomic<int> pieces{0};
    std::atomic<int> faults{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    CaptureSource::DataCallback onData() {
        return [this](const char*, std::size_t n) {
            if (stopped.load()) ++afterStop;
            bytes += qint64(n);
            ++pieces;
        };
    }
    CaptureSource::FaultCallback onFault() {
        return [this](const QString&) {
            if (stopped.load()) ++afterStop;
            ++faults;
        };
    }
};

}  // namespace

// The backend is chosen from the environment alone: PULSE_SERVER when it may lead somewhere (a
// local socket that exists, or anything else), else the user's own socket.
TEST(PulseServerConfigured, FromTheEnvironmentAlone) {
    const QString dir = testenv::makeTempDir(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("with/pulse")));
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("without")));
    const QString socket = dir + QStringLiteral("/with/pulse/native");
    QLocalServer listening;
    ASSERT_TRUE(listening.listen(socket)) << listening.errorString().toStdString();
    const QByteArray withSocket = (dir + QStringLiteral("/with")).toUtf8();
    const QByteArray without = (dir + QStringLiteral("/without")).toUtf8();
    const QByteArray existing = "unix:" + socket.toUtf8();

    struct Case {
        std::optional<QByteArray> pulseServer;  // nullopt: unset
        const QByteArray* runtime;              // null: unset
        bool configured;
    };
    const Case cases[] = {
        {std::nullopt, &withSocket, true},
        {std::nullopt, &without, false},
        {std::nullopt, nullptr, false},
        {QByteArray(), &withSocket, true},
        {QByteArray(), &without, false},
        {existing, &without, true},
        {socket.toUtf8(), &without, true},
        // PULSE_SERVER, when set, is all that counts.
        {"unix:/nonexistent/vospa/native", &withSocket, false},
        {"/nonexistent/vospa/native", &without, false},
        {"{0123456789abcdef}unix:/nonexistent/vospa/native", &without, false},
        {"unix:", &without, false},
        {"tcp:127.0.0.1:1", &without, true},
        {"localhost", &without, true},
        {"unix:/nonexistent/vospa/native tcp:127.0.0.1:1", &without, true},
        {"{0123456789abcdef}" + existing, &without, true},
    };
    ScopedEnv noForcing("VOSPA_AUDIO_BACKEND", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("PULSE_SERVER=" +
                     (c.pulseServer ? "\"" + c.pulseServer->toStdString() + "\"" : "(unset)") +
                     " XDG_RUNTIME_DIR=" + (c.runtime ? c.runtime->toStdString() : "(unset)"));
        ScopedEnv server("PULSE_SERVER", c.pulseServer ? &*c.pulseServer : nullptr);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(PulseCaptureBackend::serverConfigured(), c.configured);
        // Where the server is named, also what the program records through. (Without one, Qt
        // Multimedia's own client could start a server of its own.)
        if (c.pulseServer && !c.pulseServer->isEmpty()) {
            QElapsedTimer made;
            made.start();
            const auto backend = createCaptureBackend();
            EXPECT_LT(made.elapsed(), kSlackMs);
            EXPECT_EQ(backend->name(),
                      c.configured ? QStringLiteral("pulse") : QStringLiteral("qt"));
        }
    }
}

// The backend lists the server's sources by itself and announces every change: the default
// first, monitors last; a new source made the default comes first.
TEST(PulseBackendList, KeptUpToDateAndAnnounced) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const QString original = testenv::pactl({QStringLiteral("get-default-source")}).trimmed();
    ASSERT_EQ(original, QStringLiteral("mic"));
    PulseCaptureBackend backend;
    Announcements announced(backend);
    ASSERT_TRUE(announced.waitForTestList(kServerBackMs)) << announced.history();
    EXPECT_TRUE(isTestList(backend.inputs()));
    EXPECT_TRUE(backend.unavailableReason().isEmpty());
    // Asking again is harmless while connected.
    EXPECT_TRUE(backend.connectToServer());

    // A new input, as a headset plugged in. PipeWire's pulse server has no null source: there
    // it is a remapped monitor.
    int rc = -1;
    QString module =
        testenv::pactl(
            {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
             QStringLiteral("source_name=headset"), QStringLiteral("description=USB_Headset_Mic")},
            &rc)
            .trimmed();
    if (rc != 0 && onPipeWire())
        module =
            testenv::pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                            QStringLiteral("master=silencesink.monitor"),
                            QStringLiteral("source_name=headset"),
                            QStringLiteral("source_properties=device.description=USB_Headset_Mic")},
                           &rc)
                .trimmed();
    ASSERT_EQ(rc, 0);
    auto restore = qScopeGuard([&] {
        testenv::pactl({QStringLiteral("set-default-source"), original});
        testenv::pactl({QStringLiteral("unload-module"), module});
    });
    testenv::pactl({QStringLiteral("set-default-source"), QStringLiteral("headset")}, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(announced.waitFor(
        [](const Announcements::Seen& s) {
            return isTestList(s.inputs, QStringLiteral("headset")) &&
                   s.inputs.first().description == QLatin1String("USB_Headset_Mic") &&
                   !s.inputs.first().isMonitor;
        },
        kServerBackMs))
        << announced.history();

    restore.dismiss();
    testenv::pactl({QStringLiteral("set-default-source"), original});
    testenv::pactl({QStringLiteral("unload-module"), module});
    ASSERT_TRUE(announced.waitFor(
        [](const Announcements::Seen& s) {
            return isTestList(s.inputs) && !ids(s.inputs).contains(QStringLiteral("headset"));
        },
        kServerBackMs))
        << announced.history();
}

// Without a server the list is empty and says why, and nothing waits for one.
TEST(PulseBackendList, NoServerSaysSo) {
    const QByteArray dead("unix:/nonexistent/vospa/native");
    ScopedEnv server("PULSE_SERVER", &dead);
    EXPECT_FALSE(PulseCaptureBackend::serverConfigured());
    PulseCaptureBackend backend;
    Announcements announced(backend);
    EXPECT_FALSE(backend.connectToServer());
    EXPECT_TRUE(announced.waitForNone(kNoServer, kSlackMs)) << announced.history();
    EXPECT_TRUE(backend.inputs().isEmpty());

    QString error;
    CaptureLog log;
    EXPECT_FALSE(backend.createSource()->start(QStringLiteral("mic"),
                                               formats::recordingAudioFormat(), log.onData(),
                                               log.onFault(), &error));
    EXPECT_EQ(error, QStringLiteral("no sound server is running"));
}

// A server that dies empties the list (announced, with the reason); once it runs again the list
// comes back by itself, announced, without anyone asking.
TEST(PulseBackendList, RefillsAfterTheServerWasKilled) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    PulseCaptureBackend backend;
    Announcements announced(backend);
    ASSERT_TRUE(announced.waitForTestList(kServerBackMs)) << announced.history();

    bool killed = false;
    auto restart = qScopeGuard([&] {
        if (killed) server.start();
    });
    ASSERT_TRUE(server.kill());
    killed = true;
    EXPECT_TRUE(announced.waitForNone(kNoServer, kSlackMs)) << announced.history();
    EXPECT_TRUE(backend.inputs().isEmpty());
    EXPECT_EQ(backend.unavailableReason(), kNoServer);

    ASSERT_TRUE(server.start());
    killed = false;
    EXPECT_TRUE(announced.waitForTestList(kServerBackMs)) << announced.history();
    EXPECT_TRUE(backend.unavailableReason().isEmpty());
}

// However early the server dies after the backend was made (while it connects, subscribes or
// asks for the list), the backend notices and gets its list back once the server is up again.
TEST(PulseBackendList, NoFailureIsMissedWhileConnecting) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    bool killed = false;
    auto restart = qScopeGuard([&] {
        if (killed) server.start();
    });
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        PulseCaptureBackend backend;
        Announcements announced(backend);
        ASSERT_TRUE(server.kill());
        killed = true;
        ASSERT_TRUE(server.start());
        killed = false;
        ASSERT_TRUE(announced.waitForTestList(kServerBackMs)) << announced.history();
        EXPECT_TRUE(backend.unavailableReason().isEmpty());
    }
}

// A server that takes connections but does not answer (stopped) holds nothing up: the list and
// the reason are read at once, backends are made at once, and a capture gives up within its
// start timeout. Once the server runs again, the lists are right.
TEST(PulseBackendList, NothingWaitsOnAStoppedServer) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PrivateServer server;
    ASSERT_TRUE(server.found()) << "PULSE_SERVER is not a private server of the test scripts";
    ScopedEnv noForcing("VOSPA_AUDIO_BACKEND", nullptr);
    PulseCaptureBackend before;
    Announcements announcedBefore(before);
    ASSERT_TRUE(announcedBefore.waitForTestList(kServerBackMs)) << announcedBefore.history();

    std::optional<PulseCaptureBackend> during;
    std::optional<Announcements> announcedDuring;
    {
        PausedServer paused(server);
        ASSERT_TRUE(paused.paused());
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(isTestList(before.inputs()));
        EXPECT_TRUE(before.unavailableReason().isEmpty());
        EXPECT_LT(took.elapsed(), kSlackMs);

        took.restart();
        during.emplace();
        announcedDuring.emplace(*during);
        EXPECT_LT(took.elapsed(), kSlackMs);
        took.restart();
        EXPECT_TRUE(during->inputs().isEmpty());
        during->unavailableReason();
        during->connectToServer();
        EXPECT_LT(took.elapsed(), kSlackMs);
        took.restart();
        const auto chosen = createCaptureBackend();
        EXPECT_LT(took.elapsed(), kSlackMs);
        EXPECT_EQ(chosen->name(), QStringLiteral("pulse"));

        const auto source = before.createSource();
        CaptureLog log;
        QString error;
        took.restart();
        EXPECT_FALSE(source->start(QStringLiteral("mic"), formats::recordingAudioFormat(),
                                   log.onData(), log.onFault(), &error));
        EXPECT_LT(took.elapsed(), CaptureSource::kStartTimeoutMs + kSlackMs);
        EXPECT_EQ(error, QStringLiteral("the sound server does not answer"));
        took.restart();
        source->stop();
        EXPECT_LT(took.elapsed(), kSlackMs);

        // The backend made meanwhile says why it has no list.
        EXPECT_TRUE(
            announcedDuring->waitForNone(kNoAnswer, CaptureSource::kStartTimeoutMs + kSlackMs))
            << announcedDuring->history();
        EXPECT_EQ(during->unavailableReason(), kNoAnswer);
    }
    EXPECT_TRUE(announcedDuring->waitForTestList(kServerBackMs)) << announcedDuring->history();
    EXPECT_TRUE(during->unavailableReason().isEmpty());
    EXPECT_TRUE(isTestList(before.inputs()));
    EXPECT_TRUE(before.unavailableReason().isEmpty());
    // And capture works again.
    const auto source = before.createSource();
    CaptureLog log;
    QString error;
    ASSERT_TRUE(source->start(QStringLiteral("mic"), formats::recordingAudioFormat(), log.onData(),
                              log.onFault(), &error))
        << error.toStdString();
    EXPECT_TRUE(testenv::waitFor([&] { return log.bytes.load() > 0; }, kServerBackMs));
    source->stop();
}

namespace {

enum class StopAt { Start, Capturing };

struct CycleCase {
    const char* name;
    StopAt stopAt;
    bool reuseSource;
    int cycles;
};

void PrintTo(const CycleCase& c, std::ostream* os) {
    *os << c.name;
}

class PulseCaptureCycles : public testing::TestWithParam<CycleCase> {};

}  // namespace

// Starting and stopping in quick succession, right after the start or while the capture thread
// waits between its looks at the server: every start works, every stop returns, and no callback
// runs once stop() has returned. (Run under ThreadSanitizer too.)
TEST_P(PulseCaptureCycles, StopEndsTheCaptureCleanly) {
    VOSPA_REQUIRE_SOUND_SERVER();
    const CycleCase c = GetParam();
    PulseCaptureBackend backend;
    std::unique_ptr<CaptureSource> reused = backend.createSource();
    for (int cycle = 0; cycle < c.cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        std::unique_ptr<CaptureSource> fresh;
        if (!c.reuseSource) fresh = backend.createSource();
        CaptureSource& source = c.reuseSource ? *reused : *fresh;
        CaptureLog log;
        QString error;
        ASSERT_TRUE(source.start(QStringLiteral("mic"), formats::recordingAudioFormat(),
                                 log.onData(), log.onFault(), &error))
            << error.toStdString();
        if (c.stopAt == StopAt::Capturing) {
            // Two pieces: the thread is past its first wake and throttling.
            ASSERT_TRUE(testenv::waitFor([&] { return log.pieces.load() >= 2; }, kServerBackMs));
        }
        source.stop();
        log.stopped.store(true);
        source.stop();  // a second stop does nothing
        EXPECT_EQ(log.faults.load(), 0);
        EXPECT_EQ(log.afterStop.load(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cycles, PulseCaptureCycles,
                         testing::Values(CycleCase{"at_start_same_source", StopAt::Start, true, 40},
                                         CycleCase{"at_start_new_source", StopAt::Start, false, 40},
                                         CycleCase{"while_capturing", StopAt::Capturing, true, 15}),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                             return std::string(info.param.name);
                         });

// A start that cannot work fails at once with the reason.
TEST(PulseCaptureStart, FailsWithTheReason) {
    VOSPA_REQUIRE_SOUND_SERVER();
    PulseCaptureBackend backend;
    AudioFormat mono = formats::recordingAudioFormat();
    mono.setChannelCount(1);
    struct Case {
        const char* device;
        AudioFormat format;
        const char* error;
    };
    const Case cases[] = {
        {"nosuchsource", formats::recordingAudioFormat(), "the device is no longer available"},
        {"mic", mono, "the server is only asked for the recording format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const auto source = backend.createSource();
        CaptureLog log;
        QString error;
        EXPECT_FALSE(source->start(QString::fromLatin1(c.device), c.format, log.onData(),
                                   log.onFault(), &error));
        EXPECT_EQ(error, QLatin1String(c.error));
        source->stop();
        EXPECT_EQ(log.pieces.load() + log.faults.load(), 0);
    }
}
