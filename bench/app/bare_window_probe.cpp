// A reference for the window's own cost while recording: a bare Qt window of the same size whose
// only work is a small level meter repainted 20 times a second with a changing level. Prints the
// CPU its GUI thread used, in ms, when it ends after the given seconds.
//   bare_window_probe <seconds> [interval ms]
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

class Meter : public QWidget {
public:
    using QWidget::QWidget;
    void setLevel(int level) {
        m_level = level;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.fillRect(QRect(0, 0, m_level, height() / 2 - 1), Qt::darkGreen);
        p.fillRect(QRect(0, height() / 2 + 1, m_level * 9 / 10, height() / 2 - 1), Qt::darkGreen);
    }

private:
    int m_level = 0;
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const int seconds = QByteArray(argv[1]).toInt();
    const int interval = argc > 2 ? QByteArray(argv[2]).toInt() : 50;
    QWidget window;
    window.resize(579, 560);
    Meter meter(&window);
    meter.setGeometry(480, 20, 86, 30);
    window.show();
    QTimer tick;
    int step = 0;
    QObject::connect(&tick, &QTimer::timeout, &meter,
                     [&] { meter.setLevel(20 + (step++ * 37) % 60); });
    tick.start(interval);
    QTimer::singleShot(seconds * 1000, &app, [] {
        std::printf("gui %.1f\n", threadCpuMs());
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
