/*
 * Arms the start-at time and checks it against a clock the caller passes in.
 */
#include "RecordingTimer.h"

void RecordingTimer::setStartAt(const QTime& time, const QDateTime& now) {
    m_startAt = time.isValid() ? QTime(time.hour(), time.minute()) : QTime();
    m_next = QDateTime();
    if (!m_startAt.isValid()) return;
    // A time set to the current minute means now, not tomorrow.
    QDateTime next(now.date(), m_startAt);
    // Set to 10:00 at 10:00:59, 10:01:00 is still ahead, so the start is today; set at 10:01:00,
    // it is tomorrow.
    if (next.addSecs(kStartGraceSecs) <= now) next = QDateTime(now.date().addDays(1), m_startAt);
    m_next = next;
}

RecordingTimer::Start RecordingTimer::check(const QDateTime& now) {
    if (!m_next.isValid() || now < m_next) return Start::NotYet;
    // Due at 10:00 and checked at 10:01:01, the start is 61 seconds late, so it counts as Missed.
    const bool late = m_next.secsTo(now) > kStartGraceSecs;
    m_next = QDateTime();
    m_startAt = QTime();
    return late ? Start::Missed : Start::Due;
}
