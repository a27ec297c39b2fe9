#pragma once

#include "AudioEngine.h"

#include <QString>

#include <memory>
#include <optional>


// A note in the data folder that a recording is running. It is written when a recording starts
// and removed when it has been stopped and saved; finding it at start-up means the program was
// cut off (crash, kill, power loss) while recording, and names the file to recover.
//
// The note is guarded by a lock on a file beside it, held for the whole recording. Another copy of
// the program starting meanwhile sees the lock held by a live process and leaves the note alone:
// only a note whose lock its owner no longer holds (it died) is left over from a crash.
class RecoveryJournal {
public:
    struct Entry {
        QString path;
        libZPlay::TStreamFormat format = libZPlay::sfAutodetect;
    };

    explicit RecoveryJournal(const QString& dataFolder);
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    QString fileName() const { return m_file; }
    QString lockFileName() const;

    // Takes the lock, then writes the note to disk (synced) before returning. The lock stays
    // held by this object until end() or its destruction. Fails without touching the note when a
    // live process holds the lock.
    bool begin(const Entry& entry, QString* error);
    // Removes the note and releases the lock.
    bool end();
    // The note as it is on disk, whoever holds it.
    std::optional<Entry> pending() const;

    enum class Claim {
        Nothing,        // no note
        Abandoned,      // a note whose owner is gone: *entry is set, the lock is now ours
        HeldByRunning,  // a running program is recording under this note
        Unreadable,     // a note that names no file; it has been removed
    };
    // For start-up recovery: takes a note only when no running program holds its lock. After
    // Abandoned the caller recovers the file, then calls end().
    Claim claimAbandoned(Entry* entry);

private:
    bool lock(QString* error);

    QString m_file;
    class Lock;
    std::unique_ptr<Lock> m_lock;
};
