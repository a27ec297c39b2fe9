#include "RecoveryJournal.h"

#include "ControlLogging.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace {
constexpr qint64 kMaxNoteSize = 64 * 1024;
}

RecoveryJournal::RecoveryJournal(const QString& dataFolder)
    : m_file(dataFolder + QDir::separator() + QStringLiteral("recording.inprogress")) {}

RecoveryJournal::~RecoveryJournal() = default;

QString RecoveryJournal::lockFileName() const {
    return m_file + QStringLiteral(".lock");
}

bool RecoveryJournal::lock(QString* error) {
    if (m_lock && m_lock->isLocked()) return true;
    m_lock = std::make_unique<QLockFile>(lockFileName());
    // A recording may run for days: the lock must never be taken as stale by its age, only
    // because the process that holds it is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return true;
    const QLockFile::LockError why = m_lock->error();
    m_lock.reset();
    if (error) {
        *error =
            why == QLockFile::LockFailedError
                ? QStringLiteral("another running copy of the program holds %1")
                      .arg(QDir::toNativeSeparators(lockFileName()))
                : QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(lockFileName()));
    }
    return false;
}

bool RecoveryJournal::begin(const Entry& entry, QString* error) {
    if (!lock(error)) return false;
    QSaveFile f(m_file);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray text =
        QByteArray::number(int(entry.format)) + '\n' + entry.path.toUtf8() + '\n';
    f.write(text);
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    qCDebug(lcControl) << "in-progress note written for" << entry.path;
    return true;
}

bool RecoveryJournal::end() {
    const bool removed = !QFile::exists(m_file) || QFile::remove(m_file);
    if (!removed) qCWarning(lcControl) << "cannot remove the in-progress note" << m_file;
    if (m_lock) {
        m_lock->unlock();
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
