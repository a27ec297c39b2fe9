// Captures from the "ToneMic" input through Qt Multimedia for a moment and ends at once, as the
// program does when it is closed right after a take on that path: the input going idle then
// makes the sound server speak while the process ends.
//   qt_exit_child
// Exits 0 after a clean end, 2 when the capture cannot start.

#include "QtAudioExit.h"
#include "QtCapture.h"
#include "RecordingFormats.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

static int run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QtCaptureBackend backend;
    QString id;
    for (const CaptureDevice& d : backend.inputs())
        if (d.description == QLatin1String("ToneMic")) id = d.id;
    if (id.isEmpty()) {
        std::fprintf(stderr, "qt_exit_child: no input ToneMic\n");
        return 2;
    }
    auto source = backend.createSource();
    QString error;
    if (!source->start(
            id, backend.captureFormat(id), [](const char*, std::size_t) {}, [](const QString&) {},
            &error)) {
        std::fprintf(stderr, "qt_exit_child: %s\n", qPrintable(error));
        return 2;
    }
    QThread::msleep(150);
    source->stop();
    return 0;
}

int main(int argc, char** argv) {
    return QtAudioExit::finish(run(argc, argv));
}
