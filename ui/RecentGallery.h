#pragma once

#include "HistoryDb.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

class GalleryGroup;

// The text the gallery shows for a row's date_created: the locale's short date, a space and the
// time without a time zone, the time left out at exactly midnight. Shown as stored (UTC).
// Asking the locale for its formats costs more than a row, so one object serves a whole rebuild.
class RecordDateText {
public:
    RecordDateText();
    QString text(const QString& stored);

private:
    QLocale m_locale;
    QString m_timeFormat;
    QDate m_lastDate;
    QString m_lastDateText;
};

// Rebuilds the "Recent Records" group from the table's rows, oldest first: one item per row with
// the file name, "Recorded on : " and the date, the group's image index and the row id as Tag;
// the caption counts the items ("Recent Records" when there are none). The item checked before
// keeps its position when the new list still has that position.
void fillRecentGallery(GalleryGroup* group, const QList<HistoryRow>& rows);
