#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <memory>

class OwnedThread;

// One preview: a playback thread opens the file and owns a Qt audio sink that pulls decoded audio
// from it as it plays. Nothing of it makes the owner wait: a file that cannot be played, or an
// output that does not start, ends the session through ended().
class PreviewSession : public QObject {
    Q_OBJECT

public:
    // Starts playing the file at `path` to `output`. Null with *error only when no file is
    // given; everything else that keeps it from playing comes through ended().
    static std::unique_ptr<PreviewSession> launch(quint64 id, const QAudioDevice& output,
                                                  const QString& path, QString* error);
    // Stops the sound and the thread.
    ~PreviewSession() override;

    quint64 id() const { return m_id; }
    void suspend() { emit suspendRequested(); }
    void resume() { emit resumeRequested(); }

signals:
    // Emitted from the playback thread when the file played to its end (code 0), could not be
    // played (EngineErrorCode::PlaybackNotStarted) or its output failed (PlaybackFailed).
    void ended(quint64 id, int code, const QString& text);

    // To the playback thread.
    void suspendRequested();
    void resumeRequested();

private:
    explicit PreviewSession(quint64 id);

    const quint64 m_id;
    std::unique_ptr<OwnedThread> m_thread;
};
