/*
 * Turns history rows into the recent-records gallery. fillRecentGallery remembers the checked
 * position, clears the group, and adds one item per row, with each row's date text coming from a
 * single RecordDateText. It then sets a caption with the row count and re-checks the old position
 * if that position still exists. RecordDateText reads each timestamp by character position and
 * reuses the previous row's date text.
 */
#include "RecentGallery.h"

#include "widgets/Gallery.h"

#include <QCoreApplication>

// The locale's long time format with every 't' removed and the leftover space trimmed, so the zone
// is never shown.
RecordDateText::RecordDateText() : m_timeFormat(m_locale.timeFormat(QLocale::LongFormat)) {
    m_timeFormat.remove(QLatin1Char('t'));
    m_timeFormat = m_timeFormat.trimmed();
}

QString RecordDateText::text(const QString& stored) {
    // SQLite's CURRENT_TIMESTAMP text, "YYYY-MM-DD HH:MM:SS", read by position: parsing with a
    // format string costs tens of microseconds a row.
    const QStringView v(stored);
    // Wrong length or separators means some other text; it is shown exactly as stored.
    if (v.size() != 19 || v[4] != QLatin1Char('-') || v[10] != QLatin1Char(' ')) return stored;
    const QDate date(v.mid(0, 4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt());
    const QTime time(v.mid(11, 2).toInt(), v.mid(14, 2).toInt(), v.mid(17, 2).toInt());
    // Values such as month 13 or hour 25 fail here and are also shown as stored.
    if (!date.isValid() || !time.isValid()) return stored;
    // Rows come in date order, so the date text is usually the previous row's.
    if (date != m_lastDate) {
        m_lastDate = date;
        m_lastDateText = m_locale.toString(date, QLocale::ShortFormat);
    }
    if (time == QTime(0, 0)) return m_lastDateText;
    return m_lastDateText + QLatin1Char(' ') + m_locale.toString(time, m_timeFormat);
}

void fillRecentGallery(GalleryGroup* group, const QList<HistoryRow>& rows) {
    // Read before clearItems, so the position can be restored after the refill.
    const int remembered = group->checkedIndex();
    group->clearItems();
    RecordDateText dates;
    const QString recordedOn = QCoreApplication::translate("RecentGallery", "Recorded on : ");
    for (const HistoryRow& row : rows)
        group->addItem(row.filename, recordedOn + dates.text(row.dateCreated), group->imageTag(),
                       row.id, row.filepath);
    group->setCaption(
        rows.isEmpty()
            ? QCoreApplication::translate("RecentGallery", "Recent Records")
            : QCoreApplication::translate("RecentGallery", "Recent Records [%1]").arg(rows.size()));
    // A negative index, or one beyond the new item count, is not restored.
    if (remembered >= 0 && remembered < group->itemCount()) group->setCheckedIndex(remembered);
}
