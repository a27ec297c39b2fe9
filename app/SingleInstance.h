#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;
class QTimer;

// One running copy per user and data folder. The first copy holds a lock file in the data folder
// and listens on a local socket; a second copy finds the lock held, asks the first to bring its
// window to the front, and ends. A lock left behind by a crash is taken over (its process is
// gone), and so is the socket file it left. A first copy that cannot listen keeps retrying, so a
// later start can reach it once the cause is gone.
//
// The socket is also the command line's way to the running copy (vospa-recorder --record,
// --pause, --stop). Only the user's own processes may drive it: it lives in the user's private
// runtime folder, every connection's peer must be the same user, and only the known commands,
// one short line each, are taken; anything else is logged and dropped.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        Primary,     // this process is the running copy
        Secondary,   // another copy runs; it has been asked to show its window
        Unanswered,  // another copy holds the lock but could not be asked: nothing came forward
        Unknown,     // neither could be settled (no data folder): run anyway
    };
    // For Secondary and Unanswered, `detail` tells what happened (for Unanswered: why).
    Role claim(QString* detail = nullptr);

    // What another process may ask of the running copy.
    enum class Command { Show, Record, Pause, Stop };
    static QByteArray commandWord(Command command);
    static std::optional<Command> commandFromWord(const QByteArray& word);
    // Longest request line taken, newline included.
    static constexpr int kMaxRequestBytes = 16;

    // Carries out a command in the running copy: an empty text when it was done, else why not.
    // Show is the window's own (activationRequested); the others go here.
    using CommandHandler = std::function<QString(Command)>;
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

    // The running copy's answer to a command sent from another process.
    struct Answer {
        bool reached = false;  // a running copy answered
        bool done = false;     // and did it
        QString why;           // why not, or why it could not be reached
    };
    // Sends `command` to the copy running for `dataFolder` and waits for its answer. Returns at
    // once when no copy holds the lock; waits up to a few seconds for one that is starting.
    static Answer ask(const QString& dataFolder, Command command);

    // The local socket's path for a data folder: in the user's runtime folder ($XDG_RUNTIME_DIR,
    // private to the user) where there is one, else in the data folder; one per data folder, so
    // test folders never meet.
    static QString serverName(const QString& dataFolder);

signals:
    // A second copy was started: the window should come to the front.
    void activationRequested();

private:
    void serve(QString* detail);
    bool listen();
    bool askPrimaryToShow(QString* detail);
    void take(QLocalSocket* socket);

    QString m_dataFolder;
    CommandHandler m_handler;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
};

// The per-user data folder: the generic data location + "/Quorvel/VospaAudioRecorder".
QString defaultDataFolder();
