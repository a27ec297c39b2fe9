#include "PendingHistory.h"

#include "HistoryDb.h"
#include "HistoryLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

const QString PendingHistory::kFileName = QStringLiteral("pending-records.txt");

namespace {

// Why a path cannot be a line of the queue, or an empty text when it can. The same rules serve
// add() and the reading of the file, so whatever add() accepts reads back unchanged.
QString rejectReason(const QString& path) {
    if (path.isEmpty()) return QCoreApplication::translate("PendingHistory", "the path is empty");
    for (const QChar c : path) {
        // A line break would split the line; other control characters never name a recording
        // and mostly come from a damaged file.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return QCoreApplication::translate("PendingHistory",
                                               "the path holds a control character");
        }
    }
    if (!QDir::isAbsolutePath(path))
        return QCoreApplication::translate("PendingHistory", "the path is not absolute");
    if (splitRecordPath(path).fil.isEmpty())
        return QCoreApplication::translate("PendingHistory", "the path names no file");
    if (path.toUtf8().size() > PendingHistory::kMaxPathBytes) {
        return QCoreApplication::translate("PendingHistory", "the path is too long");
    }
    return QString();
}

// The bytes a path takes in the file: its UTF-8 text and the line break.
qint64 lineBytes(const QString& path) {
    return path.toUtf8().size() + 1;
}

}  // namespace

PendingHistory::PendingHistory(const QString& dataFolder)
    : m_filePath(QDir(dataFolder).filePath(kFileName)) {
    load();
}

void PendingHistory::load() {
    QFile file(m_filePath);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("Cannot read the pending records in %1: %2")
                   .arg(m_filePath, file.errorString());
        return;
    }
    // Bounded read: the file may have been replaced by anything (even a device).
    QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("%1 is larger than %2 bytes; only its beginning is read")
                   .arg(m_filePath)
                   .arg(kMaxFileBytes);
        data.truncate(kMaxFileBytes);
        // The last line was cut in the middle: not a path.
        const qsizetype lastBreak = data.lastIndexOf('\n');
        data.truncate(lastBreak < 0 ? 0 : lastBreak);
    }

    int ignored = 0;
    const QList<QByteArray> lines = data.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;  // a trailing line break, or an empty line: nothing lost
        if (line.size() > kMaxPathBytes) {
            ++ignored;
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString path = utf8.decode(line);
        if (utf8.hasError() || !rejectReason(path).isEmpty() || m_paths.contains(path)) {
            ++ignored;
            continue;
        }
        if (m_paths.size() >= kMaxEntries) {
            ++ignored;
            continue;
        }
        m_paths.append(path);
    }
    if (ignored > 0) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("Ignored %1 unusable lines of %2").arg(ignored).arg(m_filePath);
    }
    if (!m_paths.isEmpty()) {
        qCDebug(lcHistory) << m_paths.size() << "recordings wait for their history row";
    }
}

qint64 PendingHistory::fileBytes() const {
    qint64 bytes = 0;
    for (const QString& path : m_paths) bytes += lineBytes(path);
    return bytes;
}

bool PendingHistory::save(QString* error) {
    const auto failed = [&](const QString& why) {
        m_unsaved = true;
        const QString text = QCoreApplication::translate(
                                 "PendingHistory", "Cannot save the pending records in %1: %2")
                                 .arg(m_filePath, why);
        qCWarning(lcHistory).noquote() << text;
        if (error) *error = text;
        return false;
    };
    if (m_paths.isEmpty()) {
        // Nothing waits: no file at all, so a clean data folder stays clean.
        QFile file(m_filePath);
        if (!file.exists() || file.remove()) {
            m_unsaved = false;
            return true;
        }
        // Could not remove it (a read-only folder?): an empty queue written in its place will do.
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return failed(
            QCoreApplication::translate("PendingHistory", "the folder cannot be created"));

    QByteArray bytes;
    for (const QString& path : std::as_const(m_paths)) {
        bytes += path.toUtf8();
        bytes += '\n';
    }
    // Written beside the old file and renamed over it: a crash leaves the old queue or the new
    // one, never half of either.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    if (!file.commit()) return failed(file.errorString());
    m_unsaved = false;
    return true;
}

PendingHistory::AddResult PendingHistory::add(const QString& recordingPath, QString* error) {
    if (error) error->clear();
    const auto refuse = [&](const QString& reason) {
        // The path is left out of the text: it may hold line breaks or run for pages. The log
        // quotes it (control characters escaped), shortened.
        qCWarning(lcHistory) << "cannot queue" << recordingPath.left(300) << "-" << reason;
        if (error)
            *error = QCoreApplication::translate("PendingHistory",
                                                 "The recording cannot wait for the history: ") +
                     reason;
        return AddResult::Refused;
    };
    const QString path = QDir::isAbsolutePath(recordingPath)
                             ? recordingPath
                             : QFileInfo(recordingPath).absoluteFilePath();
    const QString reason = rejectReason(path);
    if (!reason.isEmpty()) return refuse(reason);

    if (m_paths.contains(path)) {
        qCDebug(lcHistory) << "already waiting for the history:" << path;
    } else {
        // The limits load() reads back: a path past them would be in the file but never read.
        if (m_paths.size() >= kMaxEntries) {
            return refuse(QCoreApplication::translate(
                              "PendingHistory", "the queue is full (%1 recordings are waiting)")
                              .arg(m_paths.size()));
        }
        if (fileBytes() + lineBytes(path) > kMaxFileBytes) {
            return refuse(
                QCoreApplication::translate("PendingHistory",
                                            "the queue is full (its file would grow past %1 bytes)")
                    .arg(kMaxFileBytes));
        }
        m_paths.append(path);
        m_unsaved = true;
        qCDebug(lcHistory) << "waiting for the history:" << path;
    }
    if (!m_unsaved) return AddResult::Saved;
    return save(error) ? AddResult::Saved : AddResult::InMemoryOnly;
}

int PendingHistory::flushInto(HistoryDb& db, QString* error) {
    if (error) error->clear();
    if (m_paths.isEmpty()) {
        // All written, but the file that still lists them could not be replaced yet.
        if (m_unsaved) save(error);
        return 0;
    }
    if (!db.isOpen()) {
        if (error) *error = HistoryDb::notOpenText();
        return -1;
    }

    int added = 0;
    bool stopped = false;
    bool busy = false;
    qsizetype done = 0;  // paths handled (written, skipped or dropped), all at the front
    for (; done < m_paths.size(); ++done) {
        const QString& path = m_paths.at(done);
        if (!recordFileExists(path)) {
            qCDebug(lcHistory) << "dropped from the waiting rows, the file is gone:" << path;
            continue;
        }
        const bool present = db.hasFilename(splitRecordPath(path).fil);
        if (!present && db.lastError().isEmpty() && db.addRecord(path)) {
            ++added;
            qCDebug(lcHistory) << "waiting row written to the history:" << path;
            continue;
        }
        if (present) {
            qCDebug(lcHistory) << "dropped from the waiting rows, the history holds its name:"
                               << path;
            continue;
        }
        // The look-up or the insert failed: keep this path and everything after it.
        stopped = true;
        busy = db.lastErrorWasBusy();
        if (error) *error = db.lastError();
        break;
    }
    if (stopped && busy) {
        qCDebug(lcHistory) << "history locked," << m_paths.size() - done << "rows keep waiting";
    }

    if (done > 0) {
        m_paths.remove(0, done);
        m_unsaved = true;
    }
    if (m_unsaved) {
        QString saveError;
        if (!save(&saveError) && error && error->isEmpty()) *error = saveError;
    }
    if (stopped && !busy) return -1;
    return added;
}
