#pragma once

#include "AudioEngine.h"

#include <QString>

#include <optional>

// A note in the data folder that a recording is running. It is written when a recording starts
// and removed when it has been stopped and saved; finding it at start-up means the program was
// cut off (crash, kill, power loss) while recording, and names the file to recover.
class RecoveryJournal {
public:
    struct Entry {
        QString path;
        libZPlay::TStreamFormat format = libZPlay::sfAutodetect;
    };

    explicit RecoveryJournal(const QString& dataFolder);

    QString fileName() const { return m_file; }

    // Written to disk (and synced) before the call returns.
    bool begin(const Entry& entry, QString* error);
    bool end();
    // The note a previous run left behind, if any.
    std::optional<Entry> pending() const;

private:
    QString m_file;
};
