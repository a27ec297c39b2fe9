// Runs the real window offscreen on the real engine and, unless told "idle", starts a recording
// from ToneMic (or the input VOSPA_RECORD_INPUT names); then waits for a signal. Reports on
// standard output what the device list shows and when the recording runs. Usage:
// window_record_child <data folder> <destination> <format index> [record|idle]
// VOSPA_WINDOW_STATE=minimised shows the window minimised; VOSPA_CHILD_QUIET=1 stops reporting
// the device list once the take runs (for benchmarks, which measure the window alone);
// VOSPA_THREAD_TIMES=<file> writes each thread's CPU time there when the signal comes, before the
// window closes: "<thread name> <ms>" per line, the window's own thread named "gui".
#include "Dialogs.h"
#include "QtAudioExit.h"
#include "SignalBridge.h"
#include "TfrmVospaRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

namespace {

// The CPU each thread has used so far, from /proc (Linux): schedstat counts it in nanoseconds,
// where stat's utime and stime only count clock ticks of 10 ms.
void writeThreadTimes(const QString& to) {
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const QString self = QString::number(::getpid());
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly)) continue;
        const double ms = double(schedstat.readAll().split(' ').value(0).toLongLong()) / 1e6;
        QByteArray name = tid == self ? QByteArray("gui") : comm.readAll().trimmed();
        out.write(name.replace(' ', '_') + ' ' + QByteArray::number(ms, 'f', 1) + '\n');
    }
}

}  // namespace

static int run(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5) return 2;
    const bool record = argc == 4 || QByteArray(argv[4]) == "record";
    SilentDialogs dialogs(/*echo=*/true);
    WindowServices services;
    services.dialogs = &dialogs;
    services.createEngine = [] { return CreateEngine(); };
    services.dataFolder = QString::fromLocal8Bit(argv[1]);
    TfrmVospaRecorder window(std::move(services));
    // Wired as the program's entry point wires it.
    SignalBridge signalBridge;
    QObject::connect(&signalBridge, &SignalBridge::terminationRequested, &window, [&window] {
        if (!qEnvironmentVariableIsEmpty("VOSPA_THREAD_TIMES"))
            writeThreadTimes(qEnvironmentVariable("VOSPA_THREAD_TIMES"));
        window.close();
    });
    window.form().edtDestination->setText(QString::fromLocal8Bit(argv[2]));
    window.form().cmdformat->setCurrentIndex(QByteArray(argv[3]).toInt());
    if (qEnvironmentVariable("VOSPA_WINDOW_STATE") == QLatin1String("minimised"))
        window.showMinimized();
    else
        window.show();
    const bool quiet = qEnvironmentVariable("VOSPA_CHILD_QUIET") == QLatin1String("1");

    // What the device list shows, each time it changes: "devices <count> selected <name> start
    // <0|1>", for tests that change the sound server under the window.
    QString shown;
    bool started = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        const QString now = QStringLiteral("devices %1 selected %2 start %3")
                                .arg(window.form().cmbDevice->count())
                                .arg(window.form().cmbDevice->currentIndex() >= 0
                                         ? window.form().cmbDevice->currentText()
                                         : QStringLiteral("-"))
                                .arg(window.form().btnrecord->isEnabled() ? 1 : 0);
        if (now != shown) {
            shown = now;
            std::printf("%s\n", qPrintable(now));
            std::fflush(stdout);
        }
        // The engine learns the inputs in the background: record once the tone is listed.
        if (!record || started) {
            if (started && quiet) watch.stop();
            return;
        }
        const QString input = qEnvironmentVariableIsEmpty("VOSPA_RECORD_INPUT")
                                  ? QStringLiteral("ToneMic")
                                  : qEnvironmentVariable("VOSPA_RECORD_INPUT");
        const int tone = window.form().cmbDevice->findText(input);
        if (tone < 0) return;
        started = true;
        window.form().cmbDevice->setCurrentIndex(tone);
        window.form().btnrecord->click();
        if (!window.isRecording()) QCoreApplication::exit(1);
    });
    watch.start(50);
    QObject::connect(window.recordingControl(), &RecordingController::started, &window,
                     [](const StartResult& r) {
                         if (!r.ok) {
                             std::fprintf(stderr, "not started: %s\n", qPrintable(r.warning));
                             QCoreApplication::exit(1);
                             return;
                         }
                         std::printf("recording %s\n", qPrintable(r.path));
                         std::fflush(stdout);
                     });
    return QApplication::exec();
}

int main(int argc, char** argv) {
    return QtAudioExit::finish(run(argc, argv));
}
