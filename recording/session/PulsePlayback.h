#pragma once

#include <QString>

#include <atomic>

class OwnedThread;
class PlaybackDecoder;

// The owner's hold on a preview that plays through the sound server on another thread. The
// owner never touches that thread's mainloop or connection: it states what it wants (paused or
// not, the end through the thread's end request) and wakes the thread through an eventfd that
// every wait of the playback's mainloop watches.
class PulsePlaybackControl {
public:
    PulsePlaybackControl();
    ~PulsePlaybackControl();
    PulsePlaybackControl(const PulsePlaybackControl&) = delete;
    PulsePlaybackControl& operator=(const PulsePlaybackControl&) = delete;

    // False when the eventfd could not be made: such a playback could not be stopped, and must
    // not start.
    bool isValid() const { return m_wakeFd >= 0; }

    // ---- the owner ----

    void setPaused(bool paused);
    // Makes the playback look at what is wanted now; the end hook of its thread.
    void wake();

    // ---- the playback thread ----

    int wakeFd() const { return m_wakeFd; }
    bool pauseWanted() const { return m_paused.load(); }
    // Takes back the wakes seen so far; the next wake makes the fd readable again.
    void clearWake();

private:
    const int m_wakeFd;
    std::atomic<bool> m_paused{false};
};

// How a playback through the sound server ended.
struct PulsePlaybackEnd {
    enum class Kind {
        Played,      // the whole file was played out
        NotStarted,  // no connection or no stream: `reason` says why
        Failed,      // the server or the stream was lost while it played: `reason` says why
        Stopped,     // the owner asked for the end
    };
    Kind kind = Kind::Played;
    QString reason;
};

// Plays what `decoder` hands out to the sound server's default sink, on the calling thread (an
// OwnedThread, whose end request stops it at once), through a connection and mainloop of its own
// made for this playback alone: a server that went away and came back is simply connected to
// again by the next one. Returns once the file has been played out, the output failed or the end
// was asked for. A server that has not taken the stream within `startTimeoutMs` (a stopped or
// hung one) ends it as NotStarted.
PulsePlaybackEnd playThroughSoundServer(OwnedThread& thread, PulsePlaybackControl& control,
                                        PlaybackDecoder& decoder, int startTimeoutMs);
