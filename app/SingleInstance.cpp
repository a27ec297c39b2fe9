#include "SingleInstance.h"

#include "AppLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectTimeoutMs = 2000;
// How often a first copy that could not listen tries again. A later start waits kConnectTimeoutMs
// for an answer, so a copy that recovers is reachable within a few seconds.
constexpr int kListenRetryMs = 3000;
}  // namespace

QString defaultDataFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Quorvel/VospaAudioRecorder"));
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock. Were the lock released first, a copy started in that gap
    // could listen under the same name, and closing our server would delete its socket file.
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::serverName(const QString& dataFolder) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStringLiteral("vospa-recorder-") + QString::fromLatin1(hash);
}

SingleInstance::Role SingleInstance::claim(QString* detail) {
    if (!QDir().mkpath(m_dataFolder)) {
        if (detail) *detail = QStringLiteral("no data folder");
        return Role::Unknown;
    }
    m_lock = std::make_unique<QLockFile>(m_dataFolder + QStringLiteral("/instance.lock"));
    // Only a dead owner makes the lock stale, never its age: the program may run for weeks.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        serve(detail);
        return Role::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcApp) << "cannot create the instance lock in" << m_dataFolder;
        if (detail) *detail = QStringLiteral("cannot create the instance lock");
        m_lock.reset();
        return Role::Unknown;
    }
    m_lock.reset();
    return askPrimaryToShow(detail) ? Role::Secondary : Role::Unanswered;
}

void SingleInstance::serve(QString* detail) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains(kShowRequest)) return;
                qCDebug(lcApp) << "a second copy was started: showing the window";
                emit activationRequested();
            });
        }
    });
    if (listen()) return;
    // Every later start would find the lock held and nobody to ask: keep trying, so the
    // program becomes reachable once the cause (a blocked socket name, a full or read-only
    // folder) is gone. Said once; the retries are quiet.
    const QString reason = m_server->errorString();
    qCWarning(lcApp).nospace().noquote()
        << "cannot listen for a second copy on " << serverName(m_dataFolder) << " (" << reason
        << "); retrying every " << kListenRetryMs / 1000 << " s";
    if (detail) *detail = reason;
    m_retry = new QTimer(this);
    m_retry->setInterval(kListenRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (!listen()) return;
        m_retry->stop();
        qCDebug(lcApp) << "now listening for a second copy on" << m_server->fullServerName();
    });
    m_retry->start();
}

bool SingleInstance::listen() {
    const QString name = serverName(m_dataFolder);
    if (m_server->listen(name)) return true;
    // We hold the lock, so a socket file by this name is a crashed copy's leftover.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool SingleInstance::askPrimaryToShow(QString* detail) {
    // The first copy may still be starting up (lock taken, socket not yet listening): retry a
    // little before giving up.
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    while (clock.elapsed() < kConnectTimeoutMs) {
        socket.connectToServer(serverName(m_dataFolder));
        if (socket.waitForConnected(200)) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            if (detail)
                *detail = sent ? QStringLiteral("asked the running copy to show its window")
                               : socket.errorString();
            socket.disconnectFromServer();
            return sent;
        }
        QThread::msleep(100);
    }
    // The caller tells the user, in one line; the log only records the decision.
    qCDebug(lcApp) << "a running copy holds the lock but cannot be reached:"
                   << socket.errorString();
    if (detail) *detail = socket.errorString();
    return false;
}
