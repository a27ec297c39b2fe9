#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class DetachedTasks;

// What a record's tooltip tells beside its name: length, size, format and folder. A file's
// length and size are read once, in the background (a length means opening the file with the
// decoder), and kept for the session; until then the text says they are being read.
class RecordDetails : public QObject {
    Q_OBJECT

public:
    struct Facts {
        std::int64_t lengthMs = -1;  // -1: unknown (lengthError says why)
        std::int64_t bytes = -1;
        QString lengthError;
    };

    explicit RecordDetails(QObject* parent = nullptr);
    ~RecordDetails() override;

    // The tooltip of the record whose file is `path`. Starts reading the file's facts when they
    // are not known yet.
    QString toolTip(const QString& path);
    bool known(const QString& path) const { return m_facts.contains(path); }
    // Forgets what was read of `path` (renamed, trashed, written again).
    void forget(const QString& path) { m_facts.remove(path); }
    // Nothing is being read.
    bool idle() const { return m_reading.isEmpty(); }

    // "1:05" under an hour and "1:02:05" from an hour on; always "h:mm:ss" with alwaysHours.
    static QString lengthText(std::int64_t ms, bool alwaysHours = false);

signals:
    // The facts of `path` are known now.
    void ready(const QString& path);

private:
    QString text(const QString& path, const Facts* facts) const;

    std::unique_ptr<DetachedTasks> m_tasks;
    QHash<QString, Facts> m_facts;
    QSet<QString> m_reading;
};
