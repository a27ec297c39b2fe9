// What each periodic update of the window costs the GUI thread while a recording runs: the
// activity indicator's frame, a level meter change, the duration label and the status bar clock,
// each with the paint it causes (offscreen). Thread CPU time per update, and what that
// makes per second of recording at the window's tick rates. Assert nothing; print figures.
//   ui_tick_bench [iterations]
#include "Dialogs.h"
#include "TfrmVospaRecorder.h"
#include "widgets/ActivityIndicator.h"
#include "widgets/LevelMeter.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

double threadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Counts the update requests (paints of whatever was marked dirty) the window has had.
struct PaintWatch : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest) ++paints;
        return false;
    }
};

// Runs `step` and delivers what it posted (the window's update request among it), `n` times;
// returns microseconds of this thread per run. Fails loudly if a step painted nothing.
double perRun(PaintWatch& watch, int n, const std::function<void(int)>& step) {
    auto once = [&](int i) {
        step(i);
        QApplication::sendPostedEvents();
    };
    for (int i = 0; i < 20; ++i) once(i);  // warm caches (glyphs, pixmaps)
    watch.paints = 0;
    const double begin = threadCpuUs();
    for (int i = 0; i < n; ++i) once(i);
    const double us = (threadCpuUs() - begin) / n;
    if (watch.paints < n) std::fprintf(stderr, "only %d paints in %d runs\n", watch.paints, n);
    return us;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    QTemporaryDir data;
    SilentDialogs dialogs;
    WindowServices services;
    services.dialogs = &dialogs;
    services.createEngine = [] { return CreateEngine(); };
    services.dataFolder = data.path();
    // The clock shows a new second at every update, as it does in use.
    QDateTime now = QDateTime::currentDateTime();
    services.now = [&now] { return now = now.addSecs(1); };
    TfrmVospaRecorder window(std::move(services));
    window.show();
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    PaintWatch watch;
    window.installEventFilter(&watch);

    window.form().aiload->setActive(true);
    const double indicator = perRun(watch, n, [&](int) { window.form().aiload->update(); });
    window.form().aiload->setActive(false);
    const double meter = perRun(watch, n, [&](int i) {
        const float v = (i % 2) ? 0.5f : 0.05f;
        window.lvlMeter->setLevels(v, v);
    });
    window.lvlMeter->reset();
    const double duration = perRun(watch, n, [&](int) { window.tmrDurTimer(nullptr); });
    const double clock = perRun(watch, n, [&](int) { window.tmrDateTimeTimer(nullptr); });

    std::printf("GUI thread CPU per update (offscreen, %d runs each, microseconds):\n", n);
    std::printf("  activity indicator frame            %8.1f\n", indicator);
    std::printf("  level meter change                  %8.1f\n", meter);
    std::printf("  duration label                      %8.1f\n", duration);
    std::printf("  status bar clock                    %8.1f\n", clock);
    const double tickHz = 1000.0 / TfrmVospaRecorder::kLevelIntervalMs;
    std::printf(
        "Per second of recording: %.0f indicator frames and at most as many meter changes,"
        " one duration and one clock update: at most %.2f ms (%.2f %% of a core)\n",
        tickHz, tickHz * (indicator + meter) / 1000 + (duration + clock) / 1000,
        (tickHz * (indicator + meter) + duration + clock) / 1e4);
    return 0;
}
