/*
 * Gives a window a history database seeded with rows that point at real files in a temporary
 * folder, and reads back the captions the recent list shows. The rows are written with raw SQL, so
 * each test sets its own dates.
 */
#pragma once

#include "WindowFixture.h"
#include "widgets/Gallery.h"

#include <QFile>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>

// A window over a history seeded with rows and files of the test's own.
class HistoryWindow : public WindowTest {
protected:
    QString recDir = testenv::makeTempDir(QStringLiteral("rec"));

    QString makeRecording(const QString& name) {
        const QString path = recDir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("audio");
        return path;
    }
    // Adds rows with controlled dates straight into the file, as an earlier run would have.
    void seedRows(const QList<QPair<QString, QString>>& pathAndDate) {
        {
            // Opens the file through HistoryDb first and lets it close at the end of this scope,
            // before a second connection writes to it.
            HistoryDb db;
            ASSERT_TRUE(db.open(dataDir + QStringLiteral("/records.db")));
        }
        // A named connection keeps the seeding apart from the default one. Qt's removeDatabase
        // needs every handle dropped first, which is why conn is closed and reset before it.
        auto conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        conn.setDatabaseName(dataDir + QStringLiteral("/records.db"));
        ASSERT_TRUE(conn.open());
        for (const auto& [path, date] : pathAndDate) {
            QSqlQuery q(conn);
            q.prepare(
                QStringLiteral("INSERT INTO tblData(filename,filedir,filepath,date_created) "
                               "VALUES(?,?,?,?)"));
            // splitRecordPath gives the name, folder and full path that fill the first three
            // columns.
            const auto parts = splitRecordPath(path);
            q.addBindValue(parts.fil);
            q.addBindValue(parts.dir);
            q.addBindValue(parts.path);
            q.addBindValue(date);
            ASSERT_TRUE(q.exec());
        }
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < w->form().grpRecent->itemCount(); ++i)
            out << w->form().grpRecent->itemCaption(i);
        return out;
    }
    // The dates are out of name order (b, a, c), so a test can tell sorting by date from sorting
    // by name.
    void seedThree() {
        seedRows({{makeRecording(QStringLiteral("b.mp3")), QStringLiteral("2024-03-02 10:00:00")},
                  {makeRecording(QStringLiteral("a.mp3")), QStringLiteral("2024-03-01 09:30:15")},
                  {makeRecording(QStringLiteral("c.mp3")), QStringLiteral("2024-03-03 00:00:00")}});
    }
};
