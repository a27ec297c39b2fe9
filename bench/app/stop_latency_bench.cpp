// How long the window's GUI thread is held while a take is recorded and saved on slow storage:
// every sync of the recording's file to the storage device made to take a given time (a USB
// stick, a busy network home), the real window and engine (offscreen) record from the sound
// server's default input, then Stop. A 5 ms timer on the GUI thread measures the longest time
// the event loop could not run, while recording and from Stop until the take is saved; the file
// is then decoded to see what reached it.
//
// Usage: stop_latency_bench [seconds to record, 10] [sync delay in ms, 1000] [format index, 0]
// Needs a sound server (PULSE_SERVER) with an input.

#include "AudioFileWriter.h"
#include "Dialogs.h"
#include "PlaybackDecoder.h"
#include "RecordingController.h"
#include "TfrmVospaRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

int g_syncDelayMs = 1000;

int slowSync(int fd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_syncDelayMs));
    return ::fdatasync(fd);
}

// The longest gap between two turns of the GUI thread's event loop since the last reset.
class LoopProbe : public QObject {
public:
    LoopProbe() {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 takeLongest() {
        const qint64 longest = std::max(m_longest, m_clock.elapsed());
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    const bool m_verbose = qEnvironmentVariableIntValue("VOSPA_BENCH_VERBOSE") != 0;
    qint64 m_longest = 0;
};

// Seconds of audio in a file, decoded to its end; negative when it cannot be decoded.
double decodedSeconds(const QString& path) {
    QString error;
    auto decoder = PlaybackDecoder::open(path, &error);
    if (!decoder) return -1;
    std::vector<char> buffer(1 << 16);
    std::int64_t bytes = 0;
    for (std::int64_t n; (n = decoder->read(buffer.data(), std::int64_t(buffer.size()))) > 0;)
        bytes += n;
    return double(bytes) / PlaybackDecoder::kBytesPerFrame / PlaybackDecoder::kSampleRate;
}

bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    g_syncDelayMs = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int format = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    AudioFileWriter::setSyncFunctionForTesting(&slowSync);

    QTemporaryDir data;
    QTemporaryDir music;
    SilentDialogs dialogs(/*echo=*/true);
    WindowServices services;
    services.dialogs = &dialogs;
    services.createEngine = [] { return CreateEngine(); };
    services.dataFolder = data.path();
    TfrmVospaRecorder window(std::move(services));
    window.form().edtDestination->setText(music.path());
    window.form().cmdformat->setCurrentIndex(format);
    window.show();
    if (!spinUntil([&] { return window.form().btnrecord->isEnabled(); }, 10000)) {
        std::fprintf(stderr, "no input to record from\n");
        return 1;
    }

    LoopProbe probe;
    window.form().btnrecord->click();
    if (!spinUntil(
            [&] {
                return window.recordingControl()->phase() == RecordingController::Phase::Recording;
            },
            10000)) {
        std::fprintf(stderr, "the take did not start\n");
        return 1;
    }
    probe.takeLongest();
    QElapsedTimer wall;
    wall.start();
    spinUntil([] { return false; }, seconds * 1000);
    const qint64 whileRecording = probe.takeLongest();
    const double ran = wall.elapsed() / 1000.0;

    QElapsedTimer saving;
    saving.start();
    window.form().btnstop->click();
    const qint64 stopCall = probe.takeLongest();
    if (!spinUntil([&] { return !window.isRecording(); }, 600000)) {
        std::fprintf(stderr, "the take was not saved\n");
        return 1;
    }
    const qint64 savedMs = saving.elapsed();
    const qint64 whileSaving = probe.takeLongest();

    const double held = decodedSeconds(window.recFileName);
    std::printf("Every sync of the file to storage slowed to %d ms; %d s recorded (format %s)\n",
                g_syncDelayMs, seconds, qPrintable(window.form().cmdformat->itemText(format)));
    std::printf("  longest GUI-thread block while recording     %6lld ms\n",
                static_cast<long long>(whileRecording));
    std::printf("  longest GUI-thread block in the Stop click   %6lld ms\n",
                static_cast<long long>(stopCall));
    std::printf("  longest GUI-thread block until saved         %6lld ms\n",
                static_cast<long long>(whileSaving));
    std::printf("  from Stop until the take was saved           %6lld ms\n",
                static_cast<long long>(savedMs));
    std::printf("  the file holds %.2f s of the %.2f s recorded\n", held, ran);
    return 0;
}
