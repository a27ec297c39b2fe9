#pragma once

#include <QDateTime>
#include <QTime>

#include <cstdint>

// When a take ends by itself and when one starts by itself. Plain rules on a clock the owner
// reads and hands in, so they can be tried with any time of day.
//
// Stop after: a take ends once its recorded time (pauses left out) reaches the set length.
// Start at: armed for the next time the clock shows the set time (today if it is still ahead,
// otherwise tomorrow) and used once. A machine that slept through that time does not start hours
// late: a start is only made within kStartGraceSecs of the time; later, it was missed.
class RecordingTimer {
public:
    static constexpr int kStartGraceSecs = 60;

    // 0 (or less) switches it off.
    void setStopAfter(int seconds) { m_stopAfterSecs = seconds > 0 ? seconds : 0; }
    int stopAfter() const { return m_stopAfterSecs; }
    bool stopDue(std::int64_t recordedMs) const {
        return m_stopAfterSecs > 0 && recordedMs >= std::int64_t(m_stopAfterSecs) * 1000;
    }

    // An invalid time switches it off; `now` decides between today and tomorrow.
    void setStartAt(const QTime& time, const QDateTime& now);
    QTime startAt() const { return m_startAt; }
    // When the armed start is due, or an invalid time when none is armed.
    QDateTime nextStart() const { return m_next; }

    enum class Start { NotYet, Due, Missed };
    // Looks at the clock. Due and Missed disarm the start (and switch it off).
    Start check(const QDateTime& now);

private:
    int m_stopAfterSecs = 0;
    QTime m_startAt;
    QDateTime m_next;
};
