#include "Dialogs.h"
#include "QtAudioExit.h"
#include "SignalBridge.h"
#include "SingleInstance.h"
#include "TfrmVospaRecorder.h"
#include "Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace {

// How long --record waits for a just-started program to find its input.
constexpr int kStartWaitMs = 15000;

// The program's own lines on the terminal: its name, then the text in the user's language.
void say(std::FILE* stream, const QString& text) {
    std::fputs(qPrintable(QStringLiteral("vospa-recorder: ") + text + QLatin1Char('\n')), stream);
}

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

struct CommandLine {
    std::optional<int> exitStatus;  // the program ends here with this status
    bool record = false;            // start the program and begin a take once the window is up
};

// The window needs a display; without one the program says so while it can still say it in the
// user's language.
CommandLine toWindow(bool record) {
    if (displayAvailable()) return {std::nullopt, record};
    say(stderr, QCoreApplication::translate(
                    "main", "no display found (DISPLAY and WAYLAND_DISPLAY are unset)."));
    return {1};
}

// --help, --version, the commands for the running copy and mistyped options are answered before
// any window system is needed, so they work over ssh, in scripts and from desktop-wide
// shortcuts.
CommandLine handleCommandLine(int argc, char** argv) {
    QCoreApplication cli(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vospa-recorder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOSPA_VERSION));
    // --help and the answers below in the user's language; Qt's catalogue has the parser's own.
    installTranslations(&cli);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main",
                                    "Vospa Audio Recorder: records audio inputs to MP3, Ogg, FLAC, "
                                    "AAC, WAV or raw PCM."));
    // Qt's own options ("-style fusion", "-platform xcb") are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("main", "Show these options and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("main", "Show the version and exit."));
    const QCommandLineOption record(
        QStringLiteral("record"),
        QCoreApplication::translate("main",
                                    "Start recording in the running copy, as its Start button "
                                    "does; with no copy running, start the program and begin "
                                    "recording."));
    const QCommandLineOption pause(
        QStringLiteral("pause"),
        QCoreApplication::translate("main",
                                    "Pause the running copy's recording, or resume it when "
                                    "paused."));
    const QCommandLineOption stop(
        QStringLiteral("stop"),
        QCoreApplication::translate("main", "Stop the running copy's recording and save it."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(record);
    parser.addOption(pause);
    parser.addOption(stop);
    // The options QApplication itself reads: accepted here and left in argv for it.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "geometry", "style", "stylesheet", "name", "title", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    if (!parser.parse(QCoreApplication::arguments())) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) error.chop(1);
        say(stderr,
            QCoreApplication::translate("main", "%1 (see vospa-recorder --help)").arg(error));
        return {2};
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0};
    }
    if (parser.isSet(version)) {
        std::printf("vospa-recorder %s\n", VOSPA_VERSION);
        return {0};
    }
    if (!parser.positionalArguments().isEmpty()) {
        say(stderr, QCoreApplication::translate(
                        "main", "unexpected argument '%1' (see vospa-recorder --help)")
                        .arg(parser.positionalArguments().constFirst()));
        return {2};
    }
    std::optional<SingleInstance::Command> command;
    int given = 0;
    for (const auto& [option, meant] : {std::pair{&record, SingleInstance::Command::Record},
                                        std::pair{&pause, SingleInstance::Command::Pause},
                                        std::pair{&stop, SingleInstance::Command::Stop}}) {
        if (!parser.isSet(*option)) continue;
        command = meant;
        ++given;
    }
    if (given > 1) {
        say(stderr,
            QCoreApplication::translate("main", "give one of --record, --pause and --stop"));
        return {2};
    }
    if (!command) return toWindow(false);
    const SingleInstance::Answer answer = SingleInstance::ask(defaultDataFolder(), *command);
    if (answer.reached) {
        if (answer.done) return {0};
        say(stderr, answer.why);
        return {1};
    }
    if (*command == SingleInstance::Command::Record) return toWindow(true);
    say(stderr, QCoreApplication::translate("main", "not running"));
    return {1};
}

// With --record and no copy running: the take begins once the window has found its input, as a
// click on Start would; said on standard error when it cannot.
void startWhenReady(TfrmVospaRecorder* window) {
    auto* poll = new QTimer(window);
    const QDeadlineTimer deadline(kStartWaitMs);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, deadline] {
        if (!window->form().btnrecord->isEnabled() && !deadline.hasExpired()) return;
        // Once only: no later tick may click again before the timer is gone.
        poll->stop();
        poll->deleteLater();
        const QString refusal = window->startFromOutside();
        if (!refusal.isEmpty())
            say(stderr,
                QCoreApplication::translate("main", "cannot start recording: %1").arg(refusal));
    });
    poll->start(100);
}

}  // namespace

static int runProgram(int argc, char** argv) {
    const CommandLine commandLine = handleCommandLine(argc, argv);
    if (commandLine.exitStatus) return *commandLine.exitStatus;
    QApplication app(argc, argv);
    // Before any text is made: the window takes its texts as it is built.
    installTranslations(&app);
    // Matches the window to its menu entry (Wayland app id, taskbar grouping, icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(VOSPA_APP_ID));
    QApplication::setApplicationName(QStringLiteral("Vospa Audio Recorder"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    // One copy per user: a second start brings the running window to the front and ends.
    SingleInstance instance(defaultDataFolder());
    QString detail;
    switch (instance.claim(&detail)) {
        case SingleInstance::Role::Secondary:
            say(stderr, QCoreApplication::translate("main", "already running (%1).").arg(detail));
            return 0;
        case SingleInstance::Role::Unanswered:
            // Nothing came to the front: a failure, whatever the reason.
            say(stderr, QCoreApplication::translate(
                            "main", "already running, but the running copy does not answer (%1)")
                            .arg(detail));
            return 1;
        case SingleInstance::Role::Primary:
        case SingleInstance::Role::Unknown:
            break;
    }
    try {
        QtDialogs dialogs;
        // Installed before the window is built: a log-out while a start-up box is open must
        // close that box and end the program, not leave it waiting.
        SignalBridge signals_;
        TfrmVospaRecorder* mainWindow = nullptr;
        QObject::connect(&signals_, &SignalBridge::terminationRequested, qApp, [&] {
            dialogs.dismissAll();
            // Closed from the event loop, once the boxes' own loops have unwound.
            if (mainWindow)
                QMetaObject::invokeMethod(mainWindow, &QWidget::close, Qt::QueuedConnection);
        });
        WindowServices services;
        services.dialogs = &dialogs;
        services.createEngine = [] { return CreateEngine(); };
        TfrmVospaRecorder window(std::move(services));
        frmVospaRecorder = &window;
        mainWindow = &window;
        // Without its data folder the program has told the user why and ends here.
        if (window.quitRequested()) return 1;
        if (dialogs.dismissing()) {
            window.close();
            return 0;
        }
        instance.setCommandHandler([&window](SingleInstance::Command command) {
            switch (command) {
                case SingleInstance::Command::Record:
                    return window.startFromOutside();
                case SingleInstance::Command::Pause:
                    return window.pauseFromOutside();
                case SingleInstance::Command::Stop:
                    return window.stopFromOutside();
                case SingleInstance::Command::Show:
                    break;
            }
            return QString();
        });
        QObject::connect(&instance, &SingleInstance::activationRequested, &window,
                         &TfrmVospaRecorder::bringToFront);
        // For screenshots and demonstrations: open on another page than About. The page is named
        // as the window shows it, or by its English name in any language.
        const QString startPage = qEnvironmentVariable("VOSPA_START_PAGE");
        const QString shownPage =
            QCoreApplication::translate("TfrmVospaRecorder", startPage.toUtf8().constData());
        for (int i = 0; i < window.form().cxPageControl2->count(); ++i) {
            const QString tab = window.form().cxPageControl2->tabText(i);
            if (tab == startPage || tab == shownPage)
                window.form().cxPageControl2->setCurrentIndex(i);
        }
        window.show();
        if (commandLine.record) startWhenReady(&window);
        QApplication::exec();
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return 0;
}

int main(int argc, char** argv) {
    return QtAudioExit::finish(runProgram(argc, argv));
}
