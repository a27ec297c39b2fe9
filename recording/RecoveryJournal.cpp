/*
 * Keeps one note file in the data folder. begin() writes the recording's format number and path as
 * two lines, end() deletes the note, and pending() reads it back.
 */
#include "RecoveryJournal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
constexpr qint64 kMaxNoteSize = 64 * 1024;
}

RecoveryJournal::RecoveryJournal(const QString& dataFolder)
    : m_file(dataFolder + QDir::separator() + QStringLiteral("recording.inprogress")) {}

bool RecoveryJournal::begin(const Entry& entry, QString* error) {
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
    return true;
}

bool RecoveryJournal::end() {
    // True when the note is already gone, so ending twice succeeds.
    return !QFile::exists(m_file) || QFile::remove(m_file);
}

std::optional<RecoveryJournal::Entry> RecoveryJournal::pending() const {
    QFile f(m_file);
    // A missing file has size 0 and fails to open, giving no entry; anything over 64 KiB is
    // rejected without being read.
    if (f.size() > kMaxNoteSize || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2) return std::nullopt;
    bool ok = false;
    const int format = lines[0].toInt(&ok);
    const QString path = QString::fromUtf8(lines[1]);
    if (!ok || path.isEmpty()) return std::nullopt;
    return Entry{path, libZPlay::TStreamFormat(format)};
}
