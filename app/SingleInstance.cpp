#include "SingleInstance.h"

#include "AppLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace {
constexpr int kConnectTimeoutMs = 2000;
// How long a command's sender waits for the running copy to act and answer.
constexpr int kAnswerTimeoutMs = 5000;
// How often a first copy that could not listen tries again. A later start waits kConnectTimeoutMs
// for an answer, so a copy that recovers is reachable within a few seconds.
constexpr int kListenRetryMs = 3000;
// The connecting process runs as this user. Anyone else is refused whatever the socket's file
// permissions say.
bool peerIsThisUser(QLocalSocket* socket) {
#if defined(Q_OS_LINUX)
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socket->socketDescriptor()), &uid, &gid) != 0) return false;
    return uid == ::getuid();
#else
    // Windows: the pipe admits the user alone (QLocalServer::UserAccessOption).
    Q_UNUSED(socket);
    return true;
#endif
}

// The user's private runtime folder: set, a folder, the user's own and closed to everyone else.
QString privateRuntimeFolder() {
#if defined(Q_OS_UNIX)
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR");
    if (path.isEmpty()) return QString();
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString();
    return QFile::decodeName(path);
#else
    return QString();
#endif
}

// A process holds the data folder's instance lock now.
bool lockHeld(const QString& dataFolder) {
    qint64 pid = 0;
    QString host, app;
    QLockFile lock(dataFolder + QStringLiteral("/instance.lock"));
    if (!lock.getLockInfo(&pid, &host, &app)) return false;
#if defined(Q_OS_UNIX)
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    return pid > 0;
#endif
}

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
    const QString name = QStringLiteral("vospa-recorder-") + QString::fromLatin1(hash);
#if defined(Q_OS_UNIX)
    // A name in the shared temporary folder could be taken first by another user, who would
    // then receive our commands or keep us from listening.
    const QString runtime = privateRuntimeFolder();
    return runtime.isEmpty() ? QDir(dataFolder).absoluteFilePath(QStringLiteral("instance.socket"))
                             : runtime + QLatin1Char('/') + name;
#else
    return name;
#endif
}

QByteArray SingleInstance::commandWord(Command command) {
    switch (command) {
        case Command::Show:
            return QByteArrayLiteral("show");
        case Command::Record:
            return QByteArrayLiteral("record");
        case Command::Pause:
            return QByteArrayLiteral("pause");
        case Command::Stop:
            return QByteArrayLiteral("stop");
    }
    return QByteArray();
}

std::optional<SingleInstance::Command> SingleInstance::commandFromWord(const QByteArray& word) {
    for (Command c : {Command::Show, Command::Record, Command::Pause, Command::Stop})
        if (word == commandWord(c)) return c;
    return std::nullopt;
}

SingleInstance::Role SingleInstance::claim(QString* detail) {
    if (!QDir().mkpath(m_dataFolder)) {
        if (detail) *detail = tr("no data folder");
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
        if (detail) *detail = tr("cannot create the instance lock");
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
        while (QLocalSocket* socket = m_server->nextPendingConnection()) take(socket);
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

void SingleInstance::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket)) {
        qCWarning(lcApp) << "dropped a connection from another user to the command socket";
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("answered").toBool()) return;
        const QByteArray got = socket->peek(kMaxRequestBytes);
        const int end = got.indexOf('\n');
        if (end < 0) {
            if (got.size() < kMaxRequestBytes) return;  // the rest of the line is on its way
            qCWarning(lcApp) << "dropped an over-long request on the command socket";
            socket->abort();
            return;
        }
        socket->read(end + 1);
        const std::optional<Command> command = commandFromWord(got.left(end));
        if (!command) {
            qCWarning(lcApp) << "dropped an unknown request on the command socket:"
                             << got.left(end).left(kMaxRequestBytes);
            socket->abort();
            return;
        }
        socket->setProperty("answered", true);
        QString refusal;
        if (*command == Command::Show) {
            qCDebug(lcApp) << "a second copy was started: showing the window";
            emit activationRequested();
        } else {
            qCDebug(lcApp) << "command from the command line:" << commandWord(*command);
            refusal = m_handler ? m_handler(*command) : tr("the window is not ready");
        }
        socket->write(refusal.isEmpty() ? QByteArrayLiteral("ok\n")
                                        : "refused " + refusal.simplified().toUtf8() + '\n');
        socket->flush();
        socket->disconnectFromServer();
    });
}

bool SingleInstance::listen() {
    const QString name = serverName(m_dataFolder);
    if (m_server->listen(name)) return true;
    // We hold the lock, so a socket file by this name is a crashed copy's leftover.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

bool SingleInstance::askPrimaryToShow(QString* detail) {
    const Answer answer = ask(m_dataFolder, Command::Show);
    if (detail)
        *detail = answer.done ? tr("asked the running copy to show its window") : answer.why;
    if (!answer.reached)
        // The caller tells the user, in one line; the log only records the decision.
        qCDebug(lcApp) << "a running copy holds the lock but cannot be reached:" << answer.why;
    return answer.done;
}

SingleInstance::Answer SingleInstance::ask(const QString& dataFolder, Command command) {
    Answer answer;
    QLocalSocket socket;
    // The first copy may still be starting up (lock taken, socket not yet listening): retry a
    // little before giving up, but only while some process holds the lock.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        socket.connectToServer(serverName(dataFolder));
        if (socket.waitForConnected(200)) break;
        if (clock.elapsed() >= kConnectTimeoutMs || !lockHeld(dataFolder)) {
            answer.why = socket.errorString();
            return answer;
        }
        QThread::msleep(100);
    }
    socket.write(commandWord(command) + '\n');
    if (!socket.waitForBytesWritten(1000)) {
        answer.why = socket.errorString();
        return answer;
    }
    // The running copy acts, then answers one line.
    QByteArray reply;
    clock.restart();
    while (!reply.contains('\n') && clock.elapsed() < kAnswerTimeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100) &&
            socket.state() != QLocalSocket::ConnectedState)
            break;
        reply += socket.readAll();
    }
    reply += socket.readAll();
    socket.disconnectFromServer();
    if (!reply.contains('\n')) {
        answer.why = tr("the running copy did not answer");
        return answer;
    }
    answer.reached = true;
    const QByteArray line = reply.left(reply.indexOf('\n'));
    answer.done = line == "ok";
    if (!answer.done)
        answer.why = QString::fromUtf8(line.startsWith("refused ") ? line.mid(8) : line);
    return answer;
}
