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

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectTimeoutMs = 2000;
}  // namespace

QString defaultDataFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Quorvel/VospaAudioRecorder"));
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder) {}

SingleInstance::~SingleInstance() = default;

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
        listen(detail);
        return Role::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        qCWarning(lcApp) << "cannot create the instance lock in" << m_dataFolder;
        if (detail) *detail = QStringLiteral("cannot create the instance lock");
        m_lock.reset();
        return Role::Unknown;
    }
    m_lock.reset();
    askPrimaryToShow(detail);
    return Role::Secondary;
}

bool SingleInstance::listen(QString* detail) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_dataFolder);
    if (!m_server->listen(name)) {
        // We hold the lock, so a socket file by this name is a crashed copy's leftover.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            qCWarning(lcApp) << "cannot listen for a second copy:" << m_server->errorString();
            if (detail) *detail = m_server->errorString();
            return false;
        }
    }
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
    return true;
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
            socket.disconnectFromServer();
            if (detail) *detail = QStringLiteral("asked the running copy to show its window");
            return sent;
        }
        QThread::msleep(100);
    }
    qCWarning(lcApp) << "a running copy holds the lock but does not answer:"
                     << socket.errorString();
    if (detail) *detail = QStringLiteral("the running copy did not answer");
    return false;
}
