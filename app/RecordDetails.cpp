/*
 * Builds the text of a record's tooltip from facts (length, size) that are read once per path by a
 * background task and kept in m_facts. toolTip() always answers at once: with the kept facts, or
 * with "reading..." in their place while it starts the read. m_reading holds the paths whose read
 * is under way, so hovering again does not start a second one. When a read answers, its facts are
 * stored and ready(path) is emitted so the caller can ask for the tooltip again.
 */
#include "RecordDetails.h"

#include "DetachedTask.h"
#include "PlaybackDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

RecordDetails::RecordDetails(QObject* parent)
    : QObject(parent), m_tasks(std::make_unique<DetachedTasks>()) {}

RecordDetails::~RecordDetails() = default;

QString RecordDetails::lengthText(std::int64_t ms, bool alwaysHours) {
    // Negative lengths count as zero and the part below a second is dropped. For example, 3725000
    // ms gives s = 3725, so hours is true and the result is "1:02:05". 65000 ms gives s = 65,
    // whose minute field has width 1, so the result is "1:05".
    const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
    const bool hours = alwaysHours || s >= 3600;
    const QString minSec = QStringLiteral("%1:%2")
                               .arg(s / 60 % 60, hours ? 2 : 1, 10, QLatin1Char('0'))
                               .arg(s % 60, 2, 10, QLatin1Char('0'));
    return hours ? QStringLiteral("%1:%2").arg(s / 3600).arg(minSec) : minSec;
}

QString RecordDetails::text(const QString& path, const Facts* facts) const {
    const QFileInfo info(path);
    QString length = tr("reading...");
    QString size = tr("reading...");
    if (facts) {
        // The tooltip always shows hours, so 65 s reads "0:01:05".
        length = facts->lengthMs >= 0 ? lengthText(facts->lengthMs, true)
                                      : tr("unknown (%1)").arg(facts->lengthError);
        size = facts->bytes >= 0
                   ? QLocale().formattedDataSize(facts->bytes, 1, QLocale::DataSizeSIFormat)
                   : tr("unknown");
    }
    return tr("%1\nLength: %2\nSize: %3\nFormat: %4\nFolder: %5")
        .arg(info.fileName(), length, size, info.suffix().toLower(),
             QDir::toNativeSeparators(info.path()));
}

QString RecordDetails::toolTip(const QString& path) {
    const auto it = m_facts.constFind(path);
    if (it != m_facts.constEnd()) return text(path, &*it);
    if (!m_reading.contains(path)) {
        m_reading.insert(path);
        m_tasks->run<Facts>(
            [path] {
                Facts f;
                const QFileInfo info(path);
                if (info.isFile()) f.bytes = info.size();
                QString error;
                if (!PlaybackDecoder::probeLength(path, &f.lengthMs, &error)) {
                    f.lengthMs = -1;
                    // Only the text after the last ": " of the decoder's error is kept.
                    f.lengthError = info.isFile() ? error.section(QStringLiteral(": "), -1)
                                                  : tr("the file is not there");
                }
                return f;
            },
            [this, path](Facts f) {
                m_reading.remove(path);
                m_facts.insert(path, f);
                emit ready(path);
            });
    }
    return text(path, nullptr);
}
