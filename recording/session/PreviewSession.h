#pragma once

#include "ThreadWake.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class OwnedThread;
struct PlaybackClock;

// One preview: a playback thread opens the file and plays it, either through a Qt audio sink that
// pulls decoded audio from it, or (on Linux, where recording uses the PulseAudio client API)
// through a PulseAudio connection of its own. Nothing of it makes the owner wait: a file that
// cannot be played, or an output that does not start, ends the session through ended().
class PreviewSession : public QObject {
    Q_OBJECT

public:
    // A preview of the file at `path` to the default output through Qt Multimedia (its module),
    // to be started with start(). Null with *error when no file is given or the module cannot be
    // loaded; everything else that keeps it from playing comes through ended().
    static std::unique_ptr<PreviewSession> create(quint64 id, const QString& path, QString* error);
    // Stops the sound and the thread.
    ~PreviewSession() override;

    // Starts the playback thread. Connect to ended() first: a file that cannot be opened ends
    // the preview at once.
    void start();

    quint64 id() const { return m_id; }
    void suspend() { emit suspendRequested(); }
    void resume() { emit resumeRequested(); }
    // Where the playback is in the file, and the file's length (-1 until it is open).
    std::int64_t positionMs() const;
    std::int64_t lengthMs() const;
    // Goes on from `ms` into the file.
    void seek(std::int64_t ms);
    // For the playing thread.
    std::shared_ptr<PlaybackClock> clockShared() const { return m_clock; }

#ifdef VOSPA_HAVE_PULSE
    // A preview of the file at `path` to the sound server's default sink, to be started with
    // start(). The connection is made on the playback thread, afresh for each preview: Qt
    // Multimedia's is shared by the whole program, made on the thread that first plays, and never
    // made again once the server was away for more than a few seconds. Null with *error when no
    // file is given or the thread's wake-up cannot be made; everything else comes through
    // ended().
    static std::unique_ptr<PreviewSession> createOnSoundServer(quint64 id, const QString& path,
                                                               QString* error);
#endif

    // How the preview ended: 0 when the file played to its end, EngineErrorCode::PlaybackNotStarted
    // when it could not be played, PlaybackFailed when its output failed.
    struct Ending {
        int code = 0;
        QString text;
    };
    // After ended(): how. The first end told is the one kept.
    Ending ending() const;
    // From the playback thread: keeps how the preview ended and emits ended().
    void reportEnd(int code, const QString& text);

signals:
    // On the owner's thread, woken from the playback thread through a ThreadWake, with nothing in
    // it: what there is to tell waits in ending(), behind a lock the thread checker sees.
    void ended();

    // To the playback thread: through its event loop with Qt Multimedia; on the sound server,
    // whose thread runs none, straight to the playback's own controls.
    void suspendRequested();
    void resumeRequested();

private:
    explicit PreviewSession(quint64 id);

    const quint64 m_id;
    const std::shared_ptr<PlaybackClock> m_clock;
    ThreadWake m_endWaiting;
    mutable std::mutex m_endingLock;
    std::optional<Ending> m_ending;
    std::unique_ptr<OwnedThread> m_thread;
};
