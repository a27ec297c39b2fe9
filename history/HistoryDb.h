#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

class QSqlError;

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
// pass. Every failing call returns false (or -1) and leaves the database engine's message in
// lastError().
//
// A connection belongs to the thread that opened it: every call on one object runs on that
// thread. In the program that is the history's own thread (HistoryService), never the GUI thread.
//
// Another program may hold records.db locked (an `sqlite3` shell inside a transaction, a backup
// tool). A statement then waits at most kBusyTimeoutMs for the lock and fails with the engine's
// "database is locked"; lastErrorWasBusy() tells that "try again later" from a real failure.
class HistoryDb {
public:
    // How long one statement waits for another connection's lock. SQLite's busy handler retries
    // within it, which rides out another writer's short transactions. Kept short although the
    // statements run off the GUI thread: the window still waits for the open at start-up, and
    // every job queued behind a locked statement waits with it; a longer lock is reported as busy
    // and retried later instead.
    static constexpr int kBusyTimeoutMs = 250;

    // What every call on a history that is not open leaves in lastError().
    static inline const QString kNotOpen = QStringLiteral("The history database is not open");
    // kNotOpen in the user's language: what is shown and returned.
    static QString notOpenText();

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

    // Connects to dbPath (creating the file when missing), checks the file and creates tblData
    // when missing, then prepares every statement. Fails, leaving the file exactly as it was, for
    // a file that is not an SQLite database, one whose pages SQLite finds damaged, and one whose
    // tblData lacks columns of the table above (an older or foreign history); lastError() then
    // holds the engine's or the check's own reason.
    bool open(const QString& dbPath);
    bool isOpen() const;
    // Lets go of the connection; every later call fails as on a history never opened.
    void close();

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
    // Points row `id` at another file name in the same folder. Fails when the row is gone or
    // another row holds that name.
    bool renameRecord(int id, const QString& filename, const QString& filepath);
    // Removes row `id`; fails when it is not there.
    bool deleteRecord(int id);
    // Puts a removed row back with its date, under its old id unless another row holds that id
    // now; *newId is the id it got.
    bool restoreRecord(const HistoryRow& row, int* newId);
    // delete from tblData;
    bool clear();
    // Deletes every row whose file no longer exists. The files are looked at with no lock held
    // on records.db (a slow or hung folder must not keep other programs from writing to it); the
    // deletes then run in one transaction (all or nothing). A row that another connection removed
    // or pointed at another file in the meantime is left alone. Returns the number of rows
    // removed, or -1 on failure.
    int pruneMissing();

    // Replaces recordFileExists() as the pruning pass's file check; an empty function restores
    // it. For tests that need a check which blocks or answers as told. Safe to call from any
    // thread: a pass uses the check that was set when it started.
    static void setFileCheckForTesting(std::function<bool(const QString&)> check);

    QString lastError() const { return m_lastError; }
    // True when the last call failed because another connection held the database locked
    // (SQLITE_BUSY or SQLITE_LOCKED): nothing is wrong with the file, the same call may succeed
    // later. False after a success and after any other failure.
    bool lastErrorWasBusy() const { return m_lastErrorBusy; }

private:
    // The data access, statement by statement. Every query is prepared once on `conn` by open()
    // and then only executed again with new values; closeConnection() lets go of all of them.
    static inline const QString sqliteProvider = QStringLiteral("QSQLITE");  // the Qt SQL driver
    QSqlDatabase conn;          // this object's own connection to records.db
    QSqlQuery qryCommon;        // kCreateTableSql, run once at open
    QSqlQuery tblRecords;       // kTableSelectSql: the table's rows, oldest first (readAll)
    QSqlQuery qryInsert;        // kInsertSql (addRecord)
    QSqlQuery qryClear;         // kClearSql (clear)
    QSqlQuery qryClearNonEx;    // kSelectAllSql: the pruning pass's walk over every row
    QSqlQuery qryExecIDS;       // kDeleteByIdSql: the pruning pass's delete of one row
    QSqlQuery qryFindById;      // the row with one id_data (findById)
    QSqlQuery qryHasFilename;   // whether a row holds one file name (hasFilename)
    QSqlQuery qryRename;        // renameRecord
    QSqlQuery qryDeleteOne;     // kDeleteByIdSql for deleteRecord
    QSqlQuery qryRestore;       // restoreRecord under the row's own id
    QSqlQuery qryRestoreNewId;  // restoreRecord when that id is taken

    // Records the engine's message (`detail`, or `what` when the engine gave none) and returns
    // false, so failing paths can end with `return fail(...)`.
    bool fail(const QString& what, const QString& detail);
    // The same for a failed statement or driver call: the engine's message and whether it was
    // a lock held elsewhere.
    bool failSql(const QString& what, const QSqlError& error);
    bool failQuery(const QString& what, const QSqlQuery& query);
    // Runs a statement without results (BEGIN, COMMIT, ROLLBACK) through a query, so that a
    // failure keeps the engine's error code, which QSqlDatabase::transaction() drops.
    bool execPlain(const QString& what, const QString& sql);
    bool requireOpen();

    // The steps of open(), in the order they run: nothing may write before the file has passed
    // checkPages(), and the reused statements are prepared only once tblData passed checkColumns().
    bool connectTo(const QString& dbPath);
    bool checkPages();
    bool createTable();
    bool checkColumns();
    bool prepareStatements();
    // Drops every prepared statement and the connection, so the connection can be removed.
    void closeConnection();

    QString m_connectionName;
    QString m_lastError;
    bool m_lastErrorBusy = false;
    bool m_open = false;
};
