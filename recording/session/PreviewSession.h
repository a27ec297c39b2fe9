#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <memory>

class PlaybackDecoder;
class OwnedThread;

// One preview: a playback thread owns a Qt audio sink that pulls decoded audio from the file as
// it plays. The decoder is handed over before the thread starts and is destroyed on it.
class PreviewSession : public QObject {
    Q_OBJECT

public:
    // Starts playing `decoder` to `output`. Null with *error when the output cannot be opened.
    static std::unique_ptr<PreviewSession> start(quint64 id, const QAudioDevice& output,
                                                 std::unique_ptr<PlaybackDecoder> decoder,
                                                 QString* error);
    // Stops the sound and the thread.
    ~PreviewSession() override;

    quint64 id() const { return m_id; }
    void suspend() { emit suspendRequested(); }
    void resume() { emit resumeRequested(); }

signals:
    // Emitted from the playback thread when the file played to its end (failed == false) or the
    // output failed.
    void ended(quint64 id, bool failed, const QString& text);

    // To the playback thread.
    void suspendRequested();
    void resumeRequested();

private:
    explicit PreviewSession(quint64 id);

    const quint64 m_id;
    std::unique_ptr<OwnedThread> m_thread;
};
