#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Holds a database locked the way another program does: an `sqlite3` shell (a separate process)
// or a second connection in this process, inside BEGIN EXCLUSIVE (nobody else reads or writes)
// or BEGIN IMMEDIATE (others still read, nobody else writes). Released by release() or when the
// object goes away.
class DatabaseLock {
public:
    enum class Holder { SqliteShell, SecondConnection };

    DatabaseLock() = default;
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    ~DatabaseLock() { release(); }

    // `begin` is "BEGIN EXCLUSIVE" or "BEGIN IMMEDIATE". Returns once the lock is held.
    bool acquire(Holder holder, const QString& dbPath, const QString& begin, QString* why) {
        release();
        if (holder == Holder::SecondConnection) return acquireConnection(dbPath, begin, why);
        return acquireShell(dbPath, begin, why);
    }

    void release() {
        if (m_shell.state() != QProcess::NotRunning) {
            // End of input: the shell exits and SQLite rolls the open transaction back.
            m_shell.closeWriteChannel();
            if (!m_shell.waitForFinished(10000)) {
                m_shell.kill();
                m_shell.waitForFinished();
            }
        }
        if (!m_connection.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_connection, false);
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK;"));
                db.close();
            }
            QSqlDatabase::removeDatabase(m_connection);
            m_connection.clear();
        }
    }

private:
    bool acquireShell(const QString& dbPath, const QString& begin, QString* why) {
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
        if (!m_shell.waitForStarted(10000)) {
            *why = QStringLiteral("sqlite3 did not start: ") + m_shell.errorString();
            return false;
        }
        // The shell answers the select only once BEGIN has its lock (it fails otherwise).
        m_shell.write((begin + QStringLiteral(";\nSELECT 'lock-held';\n")).toUtf8());
        QByteArray out;
        while (!out.contains("lock-held")) {
            if (!m_shell.waitForReadyRead(10000)) {
                *why = QStringLiteral("sqlite3 did not take the lock: ") +
                       QString::fromUtf8(m_shell.readAllStandardError());
                return false;
            }
            out += m_shell.readAllStandardOutput();
        }
        return true;
    }

    bool acquireConnection(const QString& dbPath, const QString& begin, QString* why) {
        static int counter = 0;
        m_connection = QStringLiteral("test_lock_%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            *why = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        if (!q.exec(begin)) {
            *why = q.lastError().text();
            return false;
        }
        return true;
    }

    QProcess m_shell;
    QString m_connection;
};
