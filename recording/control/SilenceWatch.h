#pragma once

#include <QtGlobal>

// Tells when a new recording has heard nothing at all: a muted microphone or the wrong input
// records an hour of silence otherwise. The input counts as silent while every peak stays below
// kThresholdDb; after kWindowMs of recording time (pauses not counted) of that, the warning is
// raised, and it is cleared by the first peak above the threshold. Once sound has been heard the
// watch is over for that recording.
class SilenceWatch {
public:
    static constexpr double kThresholdDb = -60.0;
    static constexpr qint64 kWindowMs = 5000;

    // A new recording starts.
    void start();
    // Peaks (linear 0..1) seen over the last `elapsedMs` of recording time. Returns true when
    // warning() changed.
    bool feed(float left, float right, qint64 elapsedMs);

    bool warning() const { return m_warning; }
    bool soundHeard() const { return m_heard; }

private:
    qint64 m_silentMs = 0;
    bool m_heard = false;
    bool m_warning = false;
};
