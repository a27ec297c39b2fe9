/*
 * Drives the recent-recordings list. It keeps a copy of the history rows, replaced from every
 * reply that carries a valid table. Each change (rename, move to trash, delete for good, undo)
 * runs as one job on the history store: the job does the file operation and the database change
 * together and returns the table as it stands afterwards, and the reply applies that table and
 * warns on failure. Checks that a file exists before preview or locate run on DetachedTasks.
 * m_pending counts requests still waiting for a reply. m_previewPath and m_previewPaused follow
 * what the AudioEngine plays and are reported through previewChanged.
 */
#include "RecentRecords.h"

#include "AppLogging.h"
#include "AudioEngine.h"
#include "DetachedTask.h"
#include "Dialogs.h"
#include "RecordDetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Looked up when shown, not at start-up: the translation is installed after static data is made.
QString warningTitle() {
    return RecentRecords::tr("Warning");
}
QString informationTitle() {
    return RecentRecords::tr("Information");
}
QString selectItemText() {
    return RecentRecords::tr("Please select an item for this operation!");
}
QString fileMissingText() {
    return RecentRecords::tr(
        "File was moved, deleted or changed!\nI'm now clearing non existing files........");
}

// What a rename, a move to the trash or an undo did, with the table as it is afterwards.
struct FileChange {
    bool ok = false;
    bool noTrash = false;  // the file is where it was: the trash cannot take it
    QString error;
    QString trashPath;
    // Rename sets this to the row's id, and undo sets it to the id the restored record gets.
    int id = -1;
    HistoryRows table;
};

bool exists(const QString& path) {
    // A dangling link still takes the name.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// The freedesktop trash keeps a note beside each file; a file taken back out leaves no note.
void forgetTrashInfo(const QString& trashPath) {
    // Acts only on a file inside a directory named "files". For example, Trash/files/take.wav has
    // its note Trash/info/take.wav.trashinfo removed.
    const QFileInfo in(trashPath);
    QDir trash = in.dir();
    if (trash.dirName() != QLatin1String("files") || !trash.cdUp()) return;
    QFile::remove(trash.filePath(QStringLiteral("info/%1.trashinfo").arg(in.fileName())));
}

}  // namespace

// These are the real file operations. Every job copies m_ops when it is posted and uses that copy.
RecentRecords::FileOps RecentRecords::systemFileOps() {
    FileOps ops;
    ops.moveToTrash = [](const QString& path, QString* trashPath, QString* error) {
        QFile file(path);
        if (!file.moveToTrash()) {
            *error = file.errorString();
            return false;
        }
        *trashPath = file.fileName();
        return true;
    };
    ops.rename = [](const QString& from, const QString& to, QString* error) {
        // QFile refuses a name that is taken (atomically where the system can).
        QFile file(from);
        if (file.rename(to)) return true;
        *error = file.errorString();
        return false;
    };
    return ops;
}

RecentRecords::RecentRecords(HistoryService* history, AudioEngine* player, Dialogs* dialogs,
                             QWidget* boxParent, QObject* parent)
    : QObject(parent),
      m_history(history),
      m_player(player),
      m_dialogs(dialogs),
      m_boxParent(boxParent),
      m_ops(systemFileOps()),
      m_fileChecks(std::make_unique<DetachedTasks>()) {
    // Played to its end, or failed: nothing is previewed any more.
    connect(m_player, &AudioEngine::playbackEnded, this, [this] { endPreviewState(); });
}

RecentRecords::~RecentRecords() = default;

template <typename R>
void RecentRecords::post(std::function<R(HistoryStore&)> job, std::function<void(R)> reply) {
    ++m_pending;
    m_history->post<R>(this, std::move(job), [this, reply = std::move(reply)](R result) {
        --m_pending;
        reply(std::move(result));
    });
}

// A linear search. The returned pointer points into m_rows and holds only until the next setRows.
const HistoryRow* RecentRecords::row(int id) const {
    for (const HistoryRow& r : m_rows)
        if (r.id == id) return &r;
    return nullptr;
}

void RecentRecords::setRows(const HistoryRows& table) {
    // An invalid table is ignored, so a failed read leaves the rows last shown.
    if (!table.valid) return;
    m_rows = table.rows;
    emit rowsChanged();
}

void RecentRecords::refresh() {
    ++m_pending;
    m_history->readAll(this, [this](HistoryRows table) {
        --m_pending;
        if (table.valid)
            setRows(table);
        else
            warn(tr("The history could not be read.\n") + table.error);
    });
}

void RecentRecords::warn(const QString& text) {
    qCInfo(lcApp).noquote() << "warning shown:" << text;
    m_dialogs->warning(m_boxParent, warningTitle(), text);
}

// An id below 0 means nothing is selected. With isLocate set, m_locateKey is recorded even when
// the row is missing. The row is copied out so that later table updates cannot change it under the
// caller.
bool RecentRecords::locateRecord(int id, HistoryRow* found, bool isLocate) {
    if (id < 0) {
        warn(selectItemText());
        return false;
    }
    if (isLocate) m_locateKey = QString::number(id);
    const HistoryRow* r = row(id);
    if (!r) {
        warn(tr("The selected record is no longer in the history."));
        return false;
    }
    *found = *r;
    return true;
}

void RecentRecords::withExistingRecord(int id, std::function<void(const HistoryRow&)> then) {
    HistoryRow found;
    if (!locateRecord(id, &found, true)) return;
    // Looked at away from this thread: the file may sit on a network folder that hangs.
    ++m_pending;
    // The path is copied for the background check; the row and the callback travel to the reply.
    const QString path = found.filepath;
    m_fileChecks->run<bool>([path] { return recordFileExists(path); },
                            [this, found, then = std::move(then)](bool present) {
                                --m_pending;
                                if (present) {
                                    then(found);
                                    return;
                                }
                                m_dialogs->information(m_boxParent, informationTitle(),
                                                       fileMissingText());
                                // A missing file prunes every record whose file is gone, not just
                                // this one.
                                pruneMissing();
                            });
}

void RecentRecords::preview(int id) {
    withExistingRecord(id, [this](const HistoryRow& r) {
        // The state is set before opening so that endPreviewState on failure clears it and emits
        // previewChanged with an empty path.
        m_previewPath = r.filepath;
        m_previewPaused = false;
        // Play is tried only if the source opened; either failure ends the preview.
        if (!m_player->OpenSourceW(r.filepath, libZPlay::sfAutodetect) || !m_player->Play()) {
            endPreviewState();
            warn(tr("\"%1\" cannot be played.\n%2").arg(r.filepath, m_player->lastError()));
            return;
        }
        emit previewChanged(m_previewPath);
    });
}

void RecentRecords::locate(int id) {
    // The result of openFolder is not checked, so a refused folder shows nothing.
    withExistingRecord(id, [this](const HistoryRow& r) { m_dialogs->openFolder(r.filedir); });
}

void RecentRecords::stopPreview() {
    m_player->Stop();
    m_player->Close();
    endPreviewState();
}

void RecentRecords::endPreviewState() {
    // previewChanged fires only if something was being previewed, so repeated calls stay silent.
    const bool was = !m_previewPath.isEmpty();
    m_previewPath.clear();
    m_previewPaused = false;
    if (was) emit previewChanged(QString());
}

QString RecentRecords::previewLine() const {
    if (m_previewPath.isEmpty()) return {};
    const QString name = QFileInfo(m_previewPath).fileName();
    // A negative position counts as 0. When the length is known (0 or more), the shown position is
    // capped at it: position 5200 with length 5000 shows 5000, then " / " and 5000, each passed
    // through lengthText.
    const std::int64_t at = std::max<std::int64_t>(m_player->playbackPositionMs(), 0);
    const std::int64_t length = m_player->playbackLengthMs();
    QString line = QStringLiteral("%1 %2  %3")
                       .arg(m_previewPaused ? tr("Paused") : tr("Playing"), name,
                            RecordDetails::lengthText(length >= 0 ? std::min(at, length) : at));
    if (length >= 0) line += QStringLiteral(" / ") + RecordDetails::lengthText(length);
    return line;
}

void RecentRecords::togglePreviewPause() {
    if (m_previewPath.isEmpty()) return;
    // The paused flag flips only when the player accepts Pause or Resume.
    const bool ok = m_previewPaused ? m_player->Resume() : m_player->Pause();
    if (!ok) return;
    m_previewPaused = !m_previewPaused;
    emit previewChanged(m_previewPath);
}

void RecentRecords::seekPreview(std::int64_t deltaMs) {
    if (m_previewPath.isEmpty()) return;
    const std::int64_t at = std::max<std::int64_t>(m_player->playbackPositionMs(), 0);
    // The target is clamped at 0 but not at the end: at 3000 with a delta of -5000, Seek(0) is
    // called.
    if (m_player->Seek(std::max<std::int64_t>(at + deltaMs, 0))) emit previewChanged(m_previewPath);
}

void RecentRecords::clear(int itemCount) {
    // itemCount comes from the caller, not from m_rows.
    if (itemCount == 0) {
        m_dialogs->information(m_boxParent, informationTitle(), tr("Nothing to clear!"));
        return;
    }
    if (!m_dialogs->confirm(m_boxParent, tr("Confirm"),
                            tr("All history records will be cleared form this list. "
                               "\nYou will still have your recorded files on your "
                               "hard disk. \n\nContinue?")))
        return;
    ++m_pending;
    m_history->clear(this, [this](HistoryResult r) {
        --m_pending;
        // The table is applied even when the clear fails, so the list shows whatever the store
        // holds.
        setRows(r.table);
        if (!r.ok) warn(tr("The history could not be cleared.\n") + r.error);
    });
}

void RecentRecords::pruneMissing() {
    ++m_pending;
    m_history->pruneMissing(this, [this](PruneResult r) {
        --m_pending;
        setRows(r.table);
        // A negative removed count marks failure.
        if (r.removed < 0) warn(tr("The history could not be cleaned up.\n") + r.error);
    });
}

// ---- Rename ----

bool RecentRecords::canRename(int id) {
    HistoryRow r;
    if (!locateRecord(id, &r)) return false;
    // m_busyFile, when set, gives the path being recorded, and that file cannot be renamed.
    if (m_busyFile && m_busyFile() == r.filepath) {
        warn(tr("The recording is still being made."));
        return false;
    }
    return true;
}

QString RecentRecords::editableName(int id) const {
    const HistoryRow* r = row(id);
    if (!r) return {};
    const QString suffix = QFileInfo(r->filename).suffix();
    // Only the last suffix is cut: "take 3.mp3" gives "take 3", and "a.tar.gz" gives "a.tar".
    return suffix.isEmpty() ? r->filename : r->filename.chopped(suffix.size() + 1);
}

// An empty result means the name is accepted. Checks run in order, and the first refusal found is
// returned.
QString RecentRecords::refusalFor(int id, const QString& name) const {
    const HistoryRow* r = row(id);
    if (!r) return tr("The record is no longer in the history.");
    if (name.trimmed().isEmpty()) return tr("Please type a name for the recording.");
    // Both separators everywhere: a name that reads as a path on any system is not a name.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return tr("A name cannot hold \"/\" or \"\\\".");
        // Characters below 0x20 and DEL (0x7f) are refused.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return tr("A name cannot hold control characters.");
#ifdef Q_OS_WIN
        if (QStringLiteral("<>:\"|?*").contains(c))
            return tr("A name cannot hold any of < > : \" | ? *.");
#endif
    }
    // "." and ".." name directories, not files.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("\"%1\" cannot be used as a name.").arg(name);
    if (m_busyFile && m_busyFile() == r->filepath) return tr("The recording is still being made.");
    return {};
}

void RecentRecords::rename(int id, const QString& name) {
    const QString refusal = refusalFor(id, name);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    // refusalFor returned nothing, so the row exists.
    const HistoryRow r = *row(id);
    const QString suffix = QFileInfo(r.filename).suffix();
    // The old suffix is kept: "interview" typed for "take.mp3" gives "interview.mp3".
    const QString filename = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    // Keeping the same name posts nothing and emits nothing.
    if (filename == r.filename) return;
    const QString newPath = QFileInfo(r.filepath).dir().filePath(filename);
    const FileOps ops = m_ops;
    post<FileChange>(
        [r, filename, newPath, ops](HistoryStore& store) {
            FileChange c;
            c.id = r.id;
            // The checks run again inside the job because the files may have changed since the
            // request was made.
            if (!store.available) {
                c.error = HistoryDb::notOpenText();
            } else if (!exists(r.filepath)) {
                c.error = tr("\"%1\" is no longer there.").arg(r.filepath);
            } else if (exists(newPath)) {
                c.error =
                    tr("A file named \"%1\" already exists in \"%2\".").arg(filename, r.filedir);
            } else if (store.db.hasFilename(filename)) {
                c.error = tr("A recording named \"%1\" is already in the history.").arg(filename);
            } else {
                QString why;
                if (!ops.rename(r.filepath, newPath, &why)) {
                    c.error = tr("\"%1\" could not be renamed: %2").arg(r.filename, why);
                } else if (!store.db.renameRecord(r.id, filename, newPath)) {
                    c.error = tr("The history could not be changed, so the file keeps "
                                 "its name.\n%1")
                                  .arg(store.db.lastError());
                    QString back;
                    if (!ops.rename(newPath, r.filepath, &back))
                        c.error = tr("The history could not be changed (%1), and the "
                                     "file could not get its name back: it is now "
                                     "\"%2\".")
                                      .arg(store.db.lastError(), newPath);
                } else {
                    c.ok = true;
                }
            }
            // The table is read in the same job, so the reply shows the state after the change,
            // whether it worked or not.
            c.table = HistoryService::readAllIn(store);
            return c;
        },
        [this, oldPath = r.filepath, newPath](FileChange c) {
            setRows(c.table);
            if (!c.ok) {
                warn(c.error);
                return;
            }
            // A preview of the file plays on under its new name.
            if (m_previewPath == oldPath) {
                m_previewPath = newPath;
                emit previewChanged(m_previewPath);
            }
            emit renamed(c.id);
        });
}

// ---- Trash and undo ----

void RecentRecords::moveToTrash(int id) {
    HistoryRow r;
    if (!locateRecord(id, &r)) return;
    if (m_busyFile && m_busyFile() == r.filepath) {
        warn(tr("The recording is still being made."));
        return;
    }
    // Never pulled from under the player.
    if (m_previewPath == r.filepath) stopPreview();
    const FileOps ops = m_ops;
    post<FileChange>(
        [r, ops](HistoryStore& store) {
            FileChange c;
            if (!store.available) {
                c.error = HistoryDb::notOpenText();
            } else if (!exists(r.filepath)) {
                // Nothing to keep: the record goes, as the pruning pass would take it.
                c.ok = store.db.deleteRecord(r.id);
                if (!c.ok) c.error = store.db.lastError();
            } else if (!ops.moveToTrash(r.filepath, &c.trashPath, &c.error)) {
                c.noTrash = true;
            } else if (!store.db.deleteRecord(r.id)) {
                c.error = tr("The history could not be changed, so the file was put "
                             "back.\n%1")
                              .arg(store.db.lastError());
                QString back;
                // If the file comes back out, its trash note goes too. trashPath is cleared after
                // either outcome, so no undo is recorded.
                if (ops.rename(c.trashPath, r.filepath, &back))
                    forgetTrashInfo(c.trashPath);
                else
                    c.error = tr("The history could not be changed (%1); the file is "
                                 "in the trash.")
                                  .arg(store.db.lastError());
                c.trashPath.clear();
            } else {
                c.ok = true;
            }
            c.table = HistoryService::readAllIn(store);
            return c;
        },
        [this, r](FileChange c) {
            setRows(c.table);
            if (c.noTrash) {
                // Only a Yes goes on to deleteForGood, which checks the store again in its own
                // job.
                if (m_dialogs->confirm(m_boxParent, tr("Confirm"),
                                       tr("\"%1\" cannot be moved to the trash (%2).\n\nDelete it "
                                          "for good?")
                                           .arg(r.filename, c.error)))
                    deleteForGood(r);
                return;
            }
            if (!c.ok) {
                warn(c.error);
                return;
            }
            if (c.trashPath.isEmpty()) return;  // the file was already gone
            // Only the latest move to the trash can be undone; each new one replaces m_undo.
            m_undo = Trashed{r, c.trashPath};
            emit trashed(r.filename);
        });
}

void RecentRecords::deleteForGood(const HistoryRow& r) {
    post<FileChange>(
        [r](HistoryStore& store) {
            FileChange c;
            QFile file(r.filepath);
            if (!store.available) {
                c.error = HistoryDb::notOpenText();
            } else if (exists(r.filepath) && !file.remove()) {
                c.error = tr("\"%1\" could not be deleted: %2").arg(r.filename, file.errorString());
            } else {
                c.ok = store.db.deleteRecord(r.id);
                if (!c.ok) c.error = store.db.lastError();
            }
            c.table = HistoryService::readAllIn(store);
            return c;
        },
        [this](FileChange c) {
            setRows(c.table);
            if (!c.ok) warn(c.error);
        });
}

void RecentRecords::undo() {
    if (!m_undo) return;
    const Trashed t = *m_undo;
    // Cleared before the job runs, so the undo runs once even if it fails.
    m_undo.reset();
    const FileOps ops = m_ops;
    post<FileChange>(
        [t, ops](HistoryStore& store) {
            FileChange c;
            QString why;
            if (!store.available) {
                c.error = HistoryDb::notOpenText();
            } else if (exists(t.row.filepath)) {
                c.error = tr("\"%1\" stays in the trash: another file now has its "
                             "name.")
                              .arg(t.row.filename);
            } else if (!QDir().mkpath(t.row.filedir) ||
                       !ops.rename(t.trashPath, t.row.filepath, &why)) {
                c.error = tr("\"%1\" could not be taken out of the trash: %2")
                              .arg(t.row.filename, why.isEmpty() ? t.row.filedir : why);
            } else {
                // The trash note goes once the file is out, before the record is written back.
                forgetTrashInfo(t.trashPath);
                // restoreRecord fills c.id, and the reply emits it as restored.
                c.ok = store.db.restoreRecord(t.row, &c.id);
                if (!c.ok)
                    c.error = tr("\"%1\" is back, but its record could not be put "
                                 "back in the history.\n%2")
                                  .arg(t.row.filepath, store.db.lastError());
            }
            c.table = HistoryService::readAllIn(store);
            return c;
        },
        [this](FileChange c) {
            setRows(c.table);
            if (!c.ok) {
                warn(c.error);
                return;
            }
            emit restored(c.id);
        });
}
