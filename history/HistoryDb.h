#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// One row of tblData.
struct HistoryRow {
    int id = 0;           // id_data
    QString filename;     // file name with extension, no folder
    QString filedir;      // folder, no trailing separator except at the root
    QString filepath;     // full path
    QString dateCreated;  // date_created as SQLite stores it (UTC, "YYYY-MM-DD HH:MM:SS")
};

// The three values a recording's path gives its history row.
struct RecordPathParts {
    QString fil;   // after the last separator
    QString dir;   // up to the last separator; the separator is dropped unless it is the root's
    QString path;  // the path whole
};

// Splits a recording's path into the values of its history row. The separator is '/' (and on
// Windows also '\\' and ':'). With no separator, fil is the whole text and dir is empty.
RecordPathParts splitRecordPath(const QString& path);

// True when a regular file exists at `path`, following symbolic links; a folder is not a file.
bool recordFileExists(const QString& path);

// The history database records.db: the table, every statement the program runs, and the pruning
// pass. All calls on the GUI thread. Every failing call returns false (or -1) and leaves the
// database engine's message in lastError().
class HistoryDb {
public:
    static const QString kCreateTableSql;  // the CREATE TABLE IF NOT EXISTS statement
    static const QString kInsertSql;       // INSERT ... VALUES(:fil,:dir,:path);
    static const QString kClearSql;        // delete from tblData;
    static const QString kSelectAllSql;    // SELECT * FROM tblData;
    static const QString kDeleteByIdSql;   // DELETE FROM tblData WHERE id_data=:ids;
    static const QString kTableSelectSql;  // SELECT * FROM tblData ORDER BY date_created

    HistoryDb();
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    // Connects to dbPath (creating the file when missing) and creates tblData when missing.
    // Fails for a file that is not an SQLite database.
    bool open(const QString& dbPath);
    bool isOpen() const;

    // All rows, oldest first (the table's select). False on failure.
    bool readAll(QList<HistoryRow>* rows);
    // The row with this id_data, if any.
    bool findById(int id, HistoryRow* row);
    // True when a row already holds this file name.
    bool hasFilename(const QString& filename);
    // Note for the two look-ups above: "not there" returns false with an empty lastError(); a
    // failed statement returns false with the engine's message.

    // Adds the row of a finished recording from its full path.
    bool addRecord(const QString& recFileName);
    // delete from tblData;
    bool clear();
    // Deletes every row whose file no longer exists, in one transaction (all or nothing).
    // Returns the number of rows removed, or -1 on failure.
    int pruneMissing();

    QString lastError() const { return m_lastError; }

private:
    // Records the engine's message (`detail`, or `what` when the engine gave none) and returns
    // false, so failing paths can end with `return fail(...)`.
    bool fail(const QString& what, const QString& detail);
    bool failQuery(const QString& what, const QSqlQuery& query);
    QSqlDatabase database() const;
    bool requireOpen();

    QString m_connectionName;
    QString m_lastError;
    bool m_open = false;
};
