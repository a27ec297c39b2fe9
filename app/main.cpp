#include "Dialogs.h"
#include "SignalBridge.h"
#include "TfrmVospaRecorder.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {

bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void showException(const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Vospa Audio Recorder"), message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fputs("vospa-recorder: no display found (DISPLAY and WAYLAND_DISPLAY are unset).\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vospa Audio Recorder"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    try {
        QtDialogs dialogs;
        WindowServices services;
        services.dialogs = &dialogs;
        services.createEngine = [] { return CreateEngine(); };
        TfrmVospaRecorder window(std::move(services));
        frmVospaRecorder = &window;
        SignalBridge signals_;
        QObject::connect(&signals_, &SignalBridge::terminationRequested, &window,
                         [&window] { window.close(); });
        // For screenshots and demonstrations: open on another page than About.
        const QString startPage = qEnvironmentVariable("VOSPA_START_PAGE");
        for (int i = 0; i < window.cxPageControl2->count(); ++i)
            if (window.cxPageControl2->tabText(i) == startPage)
                window.cxPageControl2->setCurrentIndex(i);
        // A quit asked for during construction ends the program before the window shows.
        if (!window.quitRequested()) window.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}
