// Runs the real window offscreen and starts a recording, then waits for a signal.
// Usage: window_record_child <data folder> <destination> <format index>
#include "Dialogs.h"
#include "SignalBridge.h"
#include "TfrmVospaRecorder.h"

#include <QApplication>

#include <cstdio>

namespace {
// Nothing may block in a process that is about to be killed.
class SilentDialogs : public Dialogs {
public:
    void warning(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "warning: %s\n", qPrintable(text));
    }
    void information(QWidget*, const QString&, const QString&) override {}
    void notice(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "notice: %s\n", qPrintable(text));
    }
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool chooseFolder(QWidget*, QString*) override { return false; }
    bool openFolder(const QString&) override { return false; }
};
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4) return 2;
    SilentDialogs dialogs;
    WindowServices services;
    services.dialogs = &dialogs;
    services.createEngine = [] { return CreateEngine(); };
    services.dataFolder = QString::fromLocal8Bit(argv[1]);
    TfrmVospaRecorder window(std::move(services));
    // Wired as the program's entry point wires it.
    SignalBridge signalBridge;
    QObject::connect(&signalBridge, &SignalBridge::terminationRequested, &window,
                     [&window] { window.close(); });
    window.edtDestination->setText(QString::fromLocal8Bit(argv[2]));
    window.cmdformat->setCurrentIndex(QByteArray(argv[3]).toInt());
    for (int i = 0; i < window.cmbDevice->count(); ++i)
        if (window.cmbDevice->itemText(i) == QLatin1String("ToneMic"))
            window.cmbDevice->setCurrentIndex(i);
    window.show();
    window.btnrecord->click();
    if (!window.isRecording()) return 1;
    std::printf("recording %s\n", qPrintable(window.recFileName));
    std::fflush(stdout);
    return QApplication::exec();
}
