// Records from a named input into a file until it is killed; the kill test uses it to check what a
// recording interrupted without warning leaves on disk.
//   record_child <path> <format code> [device name, default ToneMic]
// Prints "recording" once capture runs; exits 2 when it cannot start. Closing its standard input
// stops the take; it then prints "finished frames <n> lost <n> gaps <n> end <code>" and exits.

#include "AudioEngine.h"
#include "QtAudioExit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

static int run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: record_child <path> <format code> [device]\n");
        return 2;
    }
    const QString path = args.at(1);
    const auto format = static_cast<libZPlay::TStreamFormat>(args.at(2).toInt());
    const QString deviceName = args.size() > 3 ? args.at(3) : QStringLiteral("ToneMic");

    auto engine = CreateEngine();
    const auto start = [&]() {
        int index = -1;
        for (int i = 0; i < engine->EnumerateInputs(); ++i) {
            InputDeviceInfo info;
            if (engine->GetInputInfo(i, &info) && info.deviceName == deviceName) index = i;
        }
        if (index < 0) return false;
        if (!engine->SelectInput(index) ||
            !engine->OpenSource(QStringLiteral("wavein://src=microphone;volume=100;"),
                                libZPlay::sfAutodetect) ||
            !engine->SetOutputFile(path, format, 0) || !engine->Play()) {
            std::fprintf(stderr, "record_child: %s\n", qPrintable(engine->lastError()));
            QCoreApplication::exit(2);
        }
        return true;
    };
    // The engine learns the inputs from the sound server in the background.
    if (!start()) {
        QObject::connect(engine.get(), &AudioEngine::inputsChanged, &app, [&] {
            if (!engine->isRecording()) start();
        });
        QTimer::singleShot(5000, &app, [&] {
            if (engine->isRecording()) return;
            std::fprintf(stderr, "record_child: no input named %s\n", qPrintable(deviceName));
            QCoreApplication::exit(2);
        });
    }
    QObject::connect(engine.get(), &AudioEngine::recordingStarted, &app, [] {
        std::printf("recording\n");
        std::fflush(stdout);
    });
    QObject::connect(engine.get(), &AudioEngine::recordingFinished, &app,
                     [](const RecordingOutcome& outcome) {
                         if (!outcome.started) {
                             std::fprintf(stderr, "record_child: %s\n", qPrintable(outcome.error));
                             QCoreApplication::exit(2);
                             return;
                         }
                         // What the test compares with the file and the time it ran.
                         std::printf("finished frames %lld lost %lld gaps %lld end %d\n",
                                     static_cast<long long>(outcome.framesWritten),
                                     static_cast<long long>(outcome.framesLost),
                                     static_cast<long long>(outcome.lost.size()), outcome.endCode);
                         std::fflush(stdout);
                         QCoreApplication::exit(0);
                     });
    // Standard input closed: Stop, as the user would, and report the take once it is saved.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(0, buffer, sizeof buffer) > 0) return;
        input.setEnabled(false);
        engine->Stop();
    });
    QObject::connect(
        engine.get(), &AudioEngine::engineError, &app, [](int code, const QString& text) {
            std::fprintf(stderr, "record_child: error %d: %s\n", code, qPrintable(text));
        });
    return app.exec();
}

int main(int argc, char** argv) {
    return QtAudioExit::finish(run(argc, argv));
}
