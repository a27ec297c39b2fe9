#pragma once

#include <QString>
#include <QStringList>

class HistoryDb;

// Recordings whose history row could not be written yet, usually because another program held
// records.db locked when the recording stopped. The queue lives in a small file in the data
// folder, so a row waiting for the database survives a quit or a crash; flushInto() writes the
// rows once the database is free again.
//
// The file holds one UTF-8 path per line and is replaced atomically on every change. When it is
// read, lines that cannot be a recording's path (empty, relative, not UTF-8, control characters,
// overlong, no file name, repeated) are ignored, and so is everything past kMaxFileBytes or
// kMaxEntries: a damaged file costs at most its own contents, never a bogus row. add() keeps the
// queue within the same limits, so whatever it accepted is read back whole.
//
// One thread only, like HistoryDb: in the program, the history's own thread.
class PendingHistory {
public:
    static const QString kFileName;                   // "pending-records.txt"
    static constexpr qint64 kMaxFileBytes = 1 << 20;  // add() stays within; load() reads no more
    static constexpr int kMaxEntries = 1000;          // the same for the lines of the file
    static constexpr int kMaxPathBytes = 4096;        // PATH_MAX: a longer line is not a path

    // What became of a path given to add().
    enum class AddResult {
        Saved,         // queued, and the queue file holds it
        InMemoryOnly,  // queued, but the queue file could not be saved (the error says why): the
                       // path waits for this session's next flushInto() and reaches the file
                       // with the next save that succeeds
        Refused,       // not queued (the error says why): no line can hold the path, or the
                       // queue is full
    };

    // Reads the queue left in dataFolder, if any. The folder is created at the first save.
    explicit PendingHistory(const QString& dataFolder);

    // The queue's file: dataFolder/kFileName.
    QString filePath() const { return m_filePath; }

    // Queues a recording (a relative path is made absolute first; a path already queued is not
    // added twice, but a queue not saved yet is saved again). *error is empty for Saved and says
    // why otherwise. A path that would take the queue past kMaxEntries or kMaxFileBytes is
    // refused: kept, it would be lost at the next start all the same.
    AddResult add(const QString& recordingPath, QString* error);

    // The queued paths, oldest first.
    QStringList paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }

    // Writes the queued rows through HistoryDb::addRecord, oldest first. A path whose file is gone
    // is dropped, one whose file name the table already holds is skipped (both leave the queue).
    // Stops at the first statement that meets a locked database, keeping that path and the rest
    // for a later call, and returns how many rows were added (the engine's message in *error).
    // Any other failure returns -1 with the engine's message; the rows not yet written stay
    // queued. A queue that cannot be saved afterwards is reported in *error but does not change
    // the count: the rows are in the database, and the next flush skips them as already there.
    // A queue that an earlier save left only in memory is saved again even when no row moved.
    int flushInto(HistoryDb& db, QString* error);

private:
    void load();
    bool save(QString* error);
    // The size of the file that holds the queue as it is now.
    qint64 fileBytes() const;

    QString m_filePath;
    QStringList m_paths;
    bool m_unsaved = false;  // m_paths holds changes the file does not: set by every change,
                             // cleared by a save that succeeds
};
