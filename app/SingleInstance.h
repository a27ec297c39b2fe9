#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QTimer;

// One running copy per user and data folder. The first copy holds a lock file in the data folder
// and listens on a local socket; a second copy finds the lock held, asks the first to bring its
// window to the front, and ends. A lock left behind by a crash is taken over (its process is
// gone), and so is the socket file it left. A first copy that cannot listen keeps retrying, so a
// later start can reach it once the cause is gone.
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

    // The local socket's name for a data folder (one per folder, so separate users and test
    // folders never meet).
    static QString serverName(const QString& dataFolder);

signals:
    // A second copy was started: the window should come to the front.
    void activationRequested();

private:
    void serve(QString* detail);
    bool listen();
    bool askPrimaryToShow(QString* detail);

    QString m_dataFolder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
};

// The per-user data folder: the generic data location + "/Quorvel/VospaAudioRecorder".
QString defaultDataFolder();
