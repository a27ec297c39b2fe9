// Records N seconds from a named input into a file through the engine, then exits; the live
// recording benchmark measures its CPU time and memory.
//   live_record <seconds> <path> [device name, default ToneMic] [format code, default 1 (mp3)]

#include "AudioEngine.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: live_record <seconds> <path> [device] [format code]\n");
        return 2;
    }
    const double seconds = args.at(1).toDouble();
    const QString path = args.at(2);
    const QString deviceName = args.size() > 3 ? args.at(3) : QStringLiteral("ToneMic");
    const auto format =
        static_cast<libZPlay::TStreamFormat>(args.size() > 4 ? args.at(4).toInt() : 1);

    auto engine = CreateEngine();
    int index = -1;
    for (int i = 0; i < engine->EnumerateInputs() && index < 0; ++i) {
        InputDeviceInfo info;
        if (engine->GetInputInfo(i, &info) && info.deviceName == deviceName) index = i;
    }
    if (index < 0) {
        std::fprintf(stderr, "live_record: no input named %s\n", qPrintable(deviceName));
        return 2;
    }
    if (!engine->SelectInput(index) ||
        !engine->OpenSource(QStringLiteral("wavein://src=microphone;volume=100;"),
                            libZPlay::sfAutodetect) ||
        !engine->SetOutputFile(path, format, 0) || !engine->Play()) {
        std::fprintf(stderr, "live_record: %s\n", qPrintable(engine->lastError()));
        return 2;
    }
    int status = 0;
    QObject::connect(
        engine.get(), &AudioEngine::engineError, &app, [&](int code, const QString& text) {
            std::fprintf(stderr, "live_record: error %d: %s\n", code, qPrintable(text));
            status = 1;
            app.quit();
        });
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &app, [&] {
        if (!engine->Stop()) {
            std::fprintf(stderr, "live_record: %s\n", qPrintable(engine->lastError()));
            status = 1;
        }
        // A benchmark whose recording lost audio measured less work than it claims.
        const RecordingOutcome outcome = engine->lastRecording();
        if (outcome.framesDropped > 0) {
            std::fprintf(stderr, "live_record: %lld frames dropped\n",
                         static_cast<long long>(outcome.framesDropped));
            status = 1;
        }
        app.quit();
    });
    app.exec();
    return status;
}
