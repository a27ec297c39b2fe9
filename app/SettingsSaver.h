#pragma once

#include "Settings.h"
#include "ThreadWake.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class OwnedThread;

// Writes the settings file in the background each time a choice changes, so that a crash, a
// power cut or a killed session keeps the choices made so far. Writes happen one after another
// on a thread of its own; a newer snapshot replaces one still waiting, so the file always ends
// with the latest. The owner never waits, except in waitIdle().
class SettingsSaver : public QObject {
    Q_OBJECT

public:
    explicit SettingsSaver(QObject* parent = nullptr);
    // Writes what is still waiting, then ends the thread.
    ~SettingsSaver() override;

    void save(Settings::Snapshot snapshot);
    // Waits until nothing is waiting or being written: before the file is written directly.
    void waitIdle();
    // Nothing is waiting, being written, or waiting to be reported by written().
    bool idle() const;

signals:
    // On the owner's thread, after each write.
    void written(bool ok, const QString& error);

private:
    void run();
    void deliver();

    // Woken from the writing thread: results wait behind the mutex.
    ThreadWake m_resultsWaiting;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Settings::Snapshot> m_waiting;      // under m_mutex
    bool m_writing = false;                           // under m_mutex
    bool m_ending = false;                            // under m_mutex
    std::vector<std::pair<bool, QString>> m_results;  // under m_mutex
    std::unique_ptr<OwnedThread> m_thread;
};
