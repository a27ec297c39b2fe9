#include "RecoveryJournal.h"

#include "ControlLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
constexpr qint64 kMaxNoteSize = 64 * 1024;
}

RecoveryJournal::RecoveryJournal(const QString& dataFolder)
    : m_file(dataFolder + QDir::separator() + QStringLiteral("recording.inprogress")) {}

QString RecoveryJournal::lockFileName() const {
    return m_file + QStringLiteral(".lock");
}

// The lock that says a live process records under the note. On Unix an flock() of the lock file:
// taken without writing anything the storage device must see first (QLockFile syncs its file,
// which on a slow disk held up the start of every take by a sync), and let go of by the system
// when its process ends, however it ends, so a crashed run's lock is never taken for a live one.
class RecoveryJournal::Lock {
public:
#ifdef Q_OS_UNIX
    ~Lock() { release(); }
    // False with *held when another process holds it, false with *why when it cannot be made.
    bool take(const QString& path, bool* held, QString* why) {
        const QByteArray native = QFile::encodeName(path);
        m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            *held = errno == EWOULDBLOCK;
            *why = QString::fromLocal8Bit(std::strerror(errno));
            release();
            return false;
        }
        // Who holds it, for a person looking at the folder.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(m_fd, 0) == 0) (void)!::pwrite(m_fd, pid.constData(), pid.size(), 0);
        return true;
    }
    void release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
#else
    bool take(const QString& path, bool* held, QString* why) {
        m_file = std::make_unique<QLockFile>(path);
        // A recording may run for days: never stale by its age, only when its process is gone.
        m_file->setStaleLockTime(0);
        if (m_file->tryLock(0)) return true;
        *held = m_file->error() == QLockFile::LockFailedError;
        *why = QCoreApplication::translate("RecoveryJournal", "cannot be locked");
        m_file.reset();
        return false;
    }
    void release() {
        if (m_file) m_file->unlock();
        m_file.reset();
    }

private:
    std::unique_ptr<QLockFile> m_file;
#endif
};

RecoveryJournal::~RecoveryJournal() = default;

bool RecoveryJournal::lock(QString* error) {
    if (m_lock) return true;
    auto lock = std::make_unique<Lock>();
    bool held = false;
    QString why;
    if (lock->take(lockFileName(), &held, &why)) {
        m_lock = std::move(lock);
        return true;
    }
    if (error) {
        *error = held ? QCoreApplication::translate("RecoveryJournal",
                                                    "another running copy of the program holds %1")
                            .arg(QDir::toNativeSeparators(lockFileName()))
                      : QCoreApplication::translate("RecoveryJournal", "cannot create %1 (%2)")
                            .arg(QDir::toNativeSeparators(lockFileName()), why);
    }
    return false;
}

bool RecoveryJournal::begin(const Entry& entry, QString* error) {
    if (!lock(error)) return false;
    // Written beside the note and renamed over it, so a reader finds the old note or the new one,
    // never half of either. Not synced here: the take starts once the note is in the file system,
    // which is what a crash of the program needs; on a slow disk (a USB stick, a network home) a
    // sync would hold up the start by as long as it takes, and the first words of the take with
    // it. The sync to the storage device follows in the background.
    const QString temporary = m_file + QStringLiteral(".new");
    QFile f(temporary);
    const QByteArray text =
        QByteArray::number(int(entry.format)) + '\n' + entry.path.toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() ||
        !f.flush()) {
        if (error) *error = f.errorString();
        f.close();
        QFile::remove(temporary);
        return false;
    }
    f.close();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_file).constData()) !=
        0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    std::thread([path = QFile::encodeName(m_file)] {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;  // already removed: the take is over
        ::fdatasync(fd);
        ::close(fd);
    }).detach();
    qCDebug(lcControl) << "in-progress note written for" << entry.path;
    return true;
}

bool RecoveryJournal::end() {
    const bool removed = !QFile::exists(m_file) || QFile::remove(m_file);
    if (!removed) qCWarning(lcControl) << "cannot remove the in-progress note" << m_file;
    if (m_lock) {
        // The lock file goes first, while it is still ours: removing it after letting go could
        // remove the lock another process has just taken.
        QFile::remove(lockFileName());
        m_lock.reset();
    }
    return removed;
}

std::optional<RecoveryJournal::Entry> RecoveryJournal::pending() const {
    QFile f(m_file);
    if (f.size() > kMaxNoteSize || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2) return std::nullopt;
    bool ok = false;
    const int format = lines[0].toInt(&ok);
    const QString path = QString::fromUtf8(lines[1]);
    if (!ok || path.isEmpty()) return std::nullopt;
    return Entry{path, libZPlay::TStreamFormat(format)};
}

RecoveryJournal::Claim RecoveryJournal::claimAbandoned(Entry* entry) {
    if (!QFile::exists(m_file)) return Claim::Nothing;
    QString why;
    if (!lock(&why)) {
        qCDebug(lcControl) << "in-progress note left alone:" << why;
        return Claim::HeldByRunning;
    }
    const auto note = pending();
    if (!note) {
        qCWarning(lcControl) << "dropping an in-progress note that names no file" << m_file;
        end();
        return Claim::Unreadable;
    }
    *entry = *note;
    qCDebug(lcControl) << "in-progress note left by an ended run:" << note->path;
    return Claim::Abandoned;
}
