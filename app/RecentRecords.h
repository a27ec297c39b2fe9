#pragma once

#include "HistoryService.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AudioEngine;
class DetachedTasks;
class Dialogs;
class QWidget;

// The "Recent Records" history as the window shows it, and everything the user does with a
// record: preview, locate, clear, the pruning of missing files, rename, moving to the trash and
// undoing that. Holds the rows the gallery is built from (the only copy in the program) and the
// preview's state. Every file operation and every write runs on the history's thread and answers
// here; boxes go through Dialogs. Records are named by their id_data (the gallery item's Tag),
// -1 for none.
class RecentRecords : public QObject {
    Q_OBJECT

public:
    // How file operations reach the file system; tests replace pieces. Each runs on the
    // history's thread and must not touch anything of the asker's.
    struct FileOps {
        // Moves `path` to the desktop's trash; *trashPath is where it went. False with *error
        // when there is no trash that can take it.
        std::function<bool(const QString& path, QString* trashPath, QString* error)> moveToTrash;
        // Renames without ever replacing another file.
        std::function<bool(const QString& from, const QString& to, QString* error)> rename;
    };
    static FileOps systemFileOps();

    RecentRecords(HistoryService* history, AudioEngine* player, Dialogs* dialogs,
                  QWidget* boxParent, QObject* parent = nullptr);
    ~RecentRecords() override;

    void setFileOps(FileOps ops) { m_ops = std::move(ops); }
    // The file of the take being recorded or saved, if any: it is never renamed or trashed.
    void setBusyFile(std::function<QString()> busyFile) { m_busyFile = std::move(busyFile); }

    const QList<HistoryRow>& rows() const { return m_rows; }
    const HistoryRow* row(int id) const;
    // The rows after a change made elsewhere (a take saved, the history opened); invalid tables
    // are ignored.
    void setRows(const HistoryRows& table);
    // Reads the history again.
    void refresh();

    // The key of the last locate (Preview, Location): the record's id as decimal text.
    const QVariant& locateKey() const { return m_locateKey; }

    // The commands. Preview and Location tell the user when no record is chosen, and when its
    // file is gone, then prune every row whose file is gone.
    void preview(int id);
    void locate(int id);
    void stopPreview();
    // Asks, then deletes every row (no file is touched). `itemCount` is what the gallery shows.
    void clear(int itemCount);
    void pruneMissing();

    // Whether record `id` may be renamed now; false after telling the user why not.
    bool canRename(int id);
    // The part of the record's file name the user may change: the name without its extension.
    QString editableName(int id) const;
    // Why `name` cannot be a new name for record `id`, or an empty text when it can be tried.
    QString refusalFor(int id, const QString& name) const;
    // Renames the record's file and its row together; a refusal or failure is told in a box and
    // changes nothing.
    void rename(int id, const QString& name);
    // Moves the record's file to the trash and removes its row; undo() puts both back. Where
    // there is no trash the user is asked once whether to delete the file for good.
    void moveToTrash(int id);
    bool canUndo() const { return m_undo.has_value(); }
    void undo();

    // The file the preview plays (or holds paused), or empty.
    QString previewPath() const { return m_previewPath; }
    bool previewPaused() const { return m_previewPaused; }
    // What the status bar says of the preview: "Playing <name>  0:12 / 1:05"; empty when none.
    QString previewLine() const;
    // Pauses a playing preview, or goes on with a paused one.
    void togglePreviewPause();
    // Jumps `deltaMs` forward (or back) in the preview.
    void seekPreview(std::int64_t deltaMs);
    // How far Left and Right jump.
    static constexpr std::int64_t kSeekStepMs = 5000;

    // Every file operation asked for has answered (for tests and the end of the session).
    bool settled() const { return m_pending == 0; }

signals:
    // The rows changed: the gallery is rebuilt from rows().
    void rowsChanged();
    // A record went to the trash and can be brought back with undo().
    void trashed(const QString& filename);
    // The record moved to the trash last is back, under this id.
    void restored(int id);
    void renamed(int id);
    // A preview started playing this file, or stopped (empty path).
    void previewChanged(const QString& path);

private:
    struct Trashed {
        HistoryRow row;
        QString trashPath;
    };
    // The checked record, or false after telling the user there is none. Preview and Location
    // (isLocate) leave its key in locateKey().
    bool locateRecord(int id, HistoryRow* row, bool isLocate = false);
    // Runs `then` with the record's row once its file was seen to exist (away from this
    // thread); a missing file is announced and pruned.
    void withExistingRecord(int id, std::function<void(const HistoryRow&)> then);
    void deleteForGood(const HistoryRow& row);
    void warn(const QString& text);
    template <typename R>
    void post(std::function<R(HistoryStore&)> job, std::function<void(R)> reply);

    HistoryService* m_history;
    AudioEngine* m_player;
    Dialogs* m_dialogs;
    QWidget* m_boxParent;
    FileOps m_ops;
    std::function<QString()> m_busyFile;
    std::unique_ptr<DetachedTasks> m_fileChecks;
    QList<HistoryRow> m_rows;
    QVariant m_locateKey;
    QString m_previewPath;
    bool m_previewPaused = false;
    void endPreviewState();
    std::optional<Trashed> m_undo;
    int m_pending = 0;
};
