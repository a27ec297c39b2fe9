#include "HistoryDb.h"

#include "HistoryLogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <utility>

// The texts below are the history file's contract: older databases were made by exactly this
// CREATE statement and every tool that reads records.db expects these statements' behaviour.
const QString HistoryDb::kCreateTableSql =
    QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS tblData"),
        QStringLiteral("("),
        QStringLiteral("\tid_data INTEGER PRIMARY KEY AUTOINCREMENT,"),
        QStringLiteral("\tfilename VARCHAR(255) UNIQUE NOT NULL,"),
        QStringLiteral("\tfiledir text NOT NULL,"),
        QStringLiteral("\tfilepath text NOT NULL,"),
        QStringLiteral("\tdate_created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP"),
        QStringLiteral(");"),
    }
        .join(QLatin1Char('\n'));
const QString HistoryDb::kInsertSql =
    QStringLiteral("INSERT INTO tblData(filename,filedir,filepath) VALUES(:fil,:dir,:path);");
const QString HistoryDb::kClearSql = QStringLiteral("delete from tblData;");
const QString HistoryDb::kSelectAllSql = QStringLiteral("SELECT * FROM tblData;");
const QString HistoryDb::kDeleteByIdSql = QStringLiteral("DELETE FROM tblData WHERE id_data=:ids;");
const QString HistoryDb::kTableSelectSql =
    QStringLiteral("SELECT * FROM tblData ORDER BY date_created");

namespace {

const QString kFindByIdSql = QStringLiteral("SELECT * FROM tblData WHERE id_data=:ids;");
const QString kRenameSql =
    QStringLiteral("UPDATE tblData SET filename=:fil,filepath=:path WHERE id_data=:ids;");
const QString kRestoreSql = QStringLiteral(
    "INSERT INTO tblData(id_data,filename,filedir,filepath,date_created) "
    "VALUES(:ids,:fil,:dir,:path,:created);");
const QString kRestoreNewIdSql = QStringLiteral(
    "INSERT INTO tblData(filename,filedir,filepath,date_created) "
    "VALUES(:fil,:dir,:path,:created);");
const QString kHasFilenameSql =
    QStringLiteral("SELECT 1 FROM tblData WHERE filename=:fil LIMIT 1;");
// QSQLITE connects lazily: the open call succeeds even for a file full of garbage. The page
// check is the first statement that reads the file, so a foreign file fails there with SQLite's
// "file is not a database", and a real database with a damaged page fails before anything could
// write into it. quick_check walks every page of every b-tree (unlike integrity_check it does not
// match indexes against their tables), so it costs one read of the file.
const QString kQuickCheckSql = QStringLiteral("PRAGMA quick_check;");
// One row per column of tblData (none when there is no such table), the name in column "name".
const QString kTableInfoSql = QStringLiteral("PRAGMA table_info(tblData);");
// The columns kCreateTableSql makes, which every statement here relies on.
const QStringList kRequiredColumns{QStringLiteral("id_data"), QStringLiteral("filename"),
                                   QStringLiteral("filedir"), QStringLiteral("filepath"),
                                   QStringLiteral("date_created")};
// How many of the check's problem lines lastError() repeats; a damaged page often yields dozens.
constexpr int kShownProblems = 3;
// The pruning pass's deletes take the write lock up front: waiting for it at the first delete
// could find another writer that waits for our read lock in turn, which SQLite resolves by
// failing at once rather than after the busy timeout.
const QString kBeginWriteSql = QStringLiteral("BEGIN IMMEDIATE;");
const QString kCommitSql = QStringLiteral("COMMIT;");
const QString kRollbackSql = QStringLiteral("ROLLBACK;");

// SQLite's primary result codes for "another connection holds the lock" (SQLITE_BUSY: another
// process or connection; SQLITE_LOCKED: a conflict inside a shared cache). These numbers are
// part of SQLite's stable C interface. The extended codes (SQLITE_BUSY_SNAPSHOT, ...) carry the
// primary code in their low byte.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

bool isLockError(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok) return false;
    const int primary = code & 0xff;
    return primary == kSqliteBusy || primary == kSqliteLocked;
}

// A separator that ends a folder name (and so may be dropped from the folder part).
bool isFolderSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
#else
    return c == QLatin1Char('/');
#endif
}

// Any character after which the file name starts. On Windows a drive letter's colon is one too
// ("C:Rec.mp3" names a file in the current folder of drive C).
bool isSeparator(QChar c) {
#ifdef Q_OS_WIN
    return isFolderSeparator(c) || c == QLatin1Char(':');
#else
    return isFolderSeparator(c);
#endif
}

// Column positions of a result, looked up by name once per statement rather than per row.
struct RowColumns {
    explicit RowColumns(const QSqlRecord& rec)
        : id(rec.indexOf(QStringLiteral("id_data"))),
          filename(rec.indexOf(QStringLiteral("filename"))),
          filedir(rec.indexOf(QStringLiteral("filedir"))),
          filepath(rec.indexOf(QStringLiteral("filepath"))),
          dateCreated(rec.indexOf(QStringLiteral("date_created"))) {}

    bool complete() const {
        return id >= 0 && filename >= 0 && filedir >= 0 && filepath >= 0 && dateCreated >= 0;
    }

    HistoryRow read(const QSqlQuery& q) const {
        HistoryRow row;
        row.id = q.value(id).toInt();
        row.filename = q.value(filename).toString();
        row.filedir = q.value(filedir).toString();
        row.filepath = q.value(filepath).toString();
        // SQLite hands back the stored text; keep it as is (UTC, to the second).
        row.dateCreated = q.value(dateCreated).toString();
        return row;
    }

    int id, filename, filedir, filepath, dateCreated;
};

// Lets go of a query's result when the scope ends, keeping the prepared statement: SQLite keeps a
// read lock for as long as a select stands part-way through its rows, which would block every
// other program's writes until the query ran again.
class FinishOnExit {
public:
    explicit FinishOnExit(QSqlQuery& q) : m_q(q) {}
    ~FinishOnExit() { m_q.finish(); }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    QSqlQuery& m_q;
};

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("vospa_history_%1").arg(counter.fetch_add(1) + 1);
}

// The pruning pass's file check when a test replaced it. Set from a test's thread while a pass
// may run on the history's thread, hence the lock; a pass copies it once and calls the copy.
std::mutex fileCheckMutex;
std::function<bool(const QString&)> fileCheckOverride;

std::function<bool(const QString&)> currentFileCheck() {
    const std::lock_guard lock(fileCheckMutex);
    if (fileCheckOverride) return fileCheckOverride;
    return recordFileExists;
}

// A row as the pruning pass reads it.
struct RowFile {
    int id;
    QString filepath;  // as read, to tell later whether the row still names the same file
};

}  // namespace

RecordPathParts splitRecordPath(const QString& path) {
    RecordPathParts parts;
    parts.path = path;
    qsizetype last = path.size() - 1;
    while (last >= 0 && !isSeparator(path.at(last))) --last;
    if (last < 0) {
        parts.fil = path;
        return parts;
    }
    parts.fil = path.mid(last + 1);
    parts.dir = path.left(last + 1);
    // Drop the folder's trailing separator unless it is the root's ("/" or "C:\") or one of a
    // doubled pair, which a destination typed with a trailing separator produces.
    if (isFolderSeparator(path.at(last)) && last > 0 && !isSeparator(path.at(last - 1))) {
        parts.dir.chop(1);
    }
    return parts;
}

bool recordFileExists(const QString& path) {
    if (path.isEmpty()) return false;
    // QFileInfo follows symbolic links for both calls: a dangling link does not exist and a
    // link to a folder is not a file.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

HistoryDb::HistoryDb() : m_connectionName(nextConnectionName()) {}

QString HistoryDb::notOpenText() {
    return QCoreApplication::translate("HistoryDb", "The history database is not open");
}

HistoryDb::~HistoryDb() {
    closeConnection();
}

void HistoryDb::closeConnection() {
    m_open = false;
    // Every query and the connection handle must be gone before the connection is removed; a
    // default QSqlQuery belongs to no connection of ours.
    for (QSqlQuery* q :
         {&qryCommon, &tblRecords, &qryInsert, &qryClear, &qryClearNonEx, &qryExecIDS, &qryFindById,
          &qryHasFilename, &qryRename, &qryDeleteOne, &qryRestore, &qryRestoreNewId}) {
        *q = QSqlQuery();
    }
    if (conn.isValid()) conn.close();
    conn = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

bool HistoryDb::fail(const QString& what, const QString& detail) {
    m_lastError = detail.trimmed().isEmpty() ? what : detail.trimmed();
    m_lastErrorBusy = false;
    qCWarning(lcHistory).noquote()
        << (m_lastError == what ? what : what + QStringLiteral(": ") + m_lastError);
    return false;
}

bool HistoryDb::failSql(const QString& what, const QSqlError& error) {
    // The engine's own message ("UNIQUE constraint failed: tblData.filename", "file is not a
    // database", "database is locked", ...) is what the user should see; Qt's driver text only
    // says which call failed.
    const QString engine = error.databaseText();
    fail(what, engine.isEmpty() ? error.driverText() : engine);
    m_lastErrorBusy = isLockError(error);
    return false;
}

bool HistoryDb::failQuery(const QString& what, const QSqlQuery& query) {
    return failSql(what, query.lastError());
}

bool HistoryDb::execPlain(const QString& what, const QString& sql) {
    QSqlQuery q(conn);
    if (!q.exec(sql)) return failQuery(what, q);
    return true;
}

bool HistoryDb::requireOpen() {
    m_lastError.clear();
    m_lastErrorBusy = false;
    if (m_open && conn.isOpen()) return true;
    // The caller's state, not a failed statement: no warning, the caller decides what to say.
    m_lastError = notOpenText();
    return false;
}

void HistoryDb::close() {
    m_lastError.clear();
    m_lastErrorBusy = false;
    closeConnection();
}

void HistoryDb::setFileCheckForTesting(std::function<bool(const QString&)> check) {
    const std::lock_guard lock(fileCheckMutex);
    fileCheckOverride = std::move(check);
}

bool HistoryDb::open(const QString& dbPath) {
    m_lastError.clear();
    m_lastErrorBusy = false;
    closeConnection();
    // An empty name would give SQLite's private temporary database instead of a file.
    if (dbPath.isEmpty())
        return fail(QCoreApplication::translate("HistoryDb", "No history database path given"),
                    QString());

    // Each step leaves its reason in lastError(), which closing keeps; a failed open holds no
    // connection, so the file is free for whatever the user does about it.
    if (!connectTo(dbPath) || !checkPages() || !createTable() || !checkColumns() ||
        !prepareStatements()) {
        closeConnection();
        return false;
    }
    m_open = true;
    return true;
}

bool HistoryDb::connectTo(const QString& dbPath) {
    conn = QSqlDatabase::addDatabase(sqliteProvider, m_connectionName);
    if (!conn.isValid()) {
        return fail(
            QCoreApplication::translate("HistoryDb", "The SQLite driver (%1) is not available")
                .arg(sqliteProvider),
            conn.lastError().text());
    }
    conn.setDatabaseName(dbPath);
    // QSQLITE waits up to five seconds for a lock by default, all of it on the GUI thread.
    conn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!conn.open()) {
        return failSql(QCoreApplication::translate("HistoryDb", "Cannot open the history database"),
                       conn.lastError());
    }
    return true;
}

bool HistoryDb::checkPages() {
    const QString what =
        QCoreApplication::translate("HistoryDb", "The history database is damaged");
    QSqlQuery check(conn);
    check.setForwardOnly(true);
    if (!check.exec(kQuickCheckSql)) return failQuery(what, check);
    // A sound file answers a single "ok"; otherwise rows of problems, one per line, under a
    // heading line ("*** in database main ***") when they concern the file's structure.
    QStringList problems;
    while (check.next()) {
        const QStringList lines = check.value(0).toString().split(QLatin1Char('\n'));
        for (const QString& text : lines) {
            const QString line = text.trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1String("***"))) problems << line;
        }
    }
    if (check.lastError().isValid()) return failQuery(what, check);
    if (problems == QStringList{QStringLiteral("ok")}) return true;
    if (problems.isEmpty())
        problems << QCoreApplication::translate("HistoryDb", "the page check gave no answer");
    QString reason =
        QCoreApplication::translate("HistoryDb", "database disk image is malformed: ") +
        problems.mid(0, kShownProblems).join(QStringLiteral("; "));
    if (problems.size() > kShownProblems) {
        reason += QCoreApplication::translate("HistoryDb", " (and %1 more)")
                      .arg(problems.size() - kShownProblems);
    }
    return fail(what, reason);
}

bool HistoryDb::createTable() {
    // IF NOT EXISTS: on a file that already has tblData this changes nothing, whatever the
    // existing table looks like; checkColumns() judges that table next.
    qryCommon = QSqlQuery(conn);
    if (!qryCommon.prepare(kCreateTableSql) || !qryCommon.exec()) {
        return failQuery(
            QCoreApplication::translate("HistoryDb", "Cannot create the history table"), qryCommon);
    }
    return true;
}

bool HistoryDb::checkColumns() {
    const QString what =
        QCoreApplication::translate("HistoryDb", "Cannot read the history table's columns");
    QSqlQuery info(conn);
    info.setForwardOnly(true);
    if (!info.exec(kTableInfoSql)) return failQuery(what, info);
    const int nameCol = info.record().indexOf(QStringLiteral("name"));
    QStringList present;
    while (info.next()) present << info.value(nameCol).toString();
    if (info.lastError().isValid()) return failQuery(what, info);

    // An older or foreign history: refuse it as it is rather than fail at every later statement
    // or mend a file that may belong to another program.
    QStringList missing;
    for (const QString& column : kRequiredColumns) {
        if (!present.contains(column, Qt::CaseInsensitive)) missing << column;
    }
    if (missing.isEmpty()) return true;
    return fail(QCoreApplication::translate("HistoryDb", "The history table has the wrong columns"),
                QCoreApplication::translate("HistoryDb", "the table tblData lacks the %1 %2")
                    .arg(missing.size() == 1 ? QCoreApplication::translate("HistoryDb", "column")
                                             : QCoreApplication::translate("HistoryDb", "columns"),
                         missing.join(QStringLiteral(", "))));
}

bool HistoryDb::prepareStatements() {
    const struct {
        QSqlQuery* query;
        const QString& sql;
        bool forwardOnly;  // a select read once from start to end
    } statements[] = {
        {&tblRecords, kTableSelectSql, true},
        {&qryInsert, kInsertSql, false},
        {&qryClear, kClearSql, false},
        {&qryClearNonEx, kSelectAllSql, true},
        {&qryExecIDS, kDeleteByIdSql, false},
        {&qryFindById, kFindByIdSql, true},
        {&qryHasFilename, kHasFilenameSql, true},
        {&qryRename, kRenameSql, false},
        {&qryDeleteOne, kDeleteByIdSql, false},
        {&qryRestore, kRestoreSql, false},
        {&qryRestoreNewId, kRestoreNewIdSql, false},
    };
    for (const auto& s : statements) {
        *s.query = QSqlQuery(conn);
        s.query->setForwardOnly(s.forwardOnly);
        if (!s.query->prepare(s.sql)) {
            return failQuery(
                QCoreApplication::translate("HistoryDb", "Cannot prepare \"%1\"").arg(s.sql),
                *s.query);
        }
    }
    return true;
}

bool HistoryDb::isOpen() const {
    return m_open && conn.isOpen();
}

bool HistoryDb::readAll(QList<HistoryRow>* rows) {
    if (!requireOpen()) return false;
    const FinishOnExit done(tblRecords);
    if (!tblRecords.exec())
        return failQuery(QCoreApplication::translate("HistoryDb", "Cannot read the history"),
                         tblRecords);
    const RowColumns cols(tblRecords.record());
    if (!cols.complete()) {
        return fail(
            QCoreApplication::translate("HistoryDb", "The history table lacks one of its columns"),
            QString());
    }
    QList<HistoryRow> result;
    while (tblRecords.next()) result.append(cols.read(tblRecords));
    if (tblRecords.lastError().isValid()) {
        return failQuery(QCoreApplication::translate("HistoryDb", "Cannot read the history"),
                         tblRecords);
    }
    if (rows) *rows = std::move(result);
    return true;
}

bool HistoryDb::findById(int id, HistoryRow* row) {
    if (!requireOpen()) return false;
    const QString what = QCoreApplication::translate("HistoryDb", "Cannot look up a record");
    const FinishOnExit done(qryFindById);
    qryFindById.bindValue(QStringLiteral(":ids"), id);
    if (!qryFindById.exec()) return failQuery(what, qryFindById);
    const RowColumns cols(qryFindById.record());
    if (!cols.complete()) {
        return fail(
            QCoreApplication::translate("HistoryDb", "The history table lacks one of its columns"),
            QString());
    }
    if (!qryFindById.next()) {
        if (qryFindById.lastError().isValid()) return failQuery(what, qryFindById);
        return false;  // no such row: not an error
    }
    if (row) *row = cols.read(qryFindById);
    return true;
}

bool HistoryDb::hasFilename(const QString& filename) {
    if (!requireOpen()) return false;
    const QString what = QCoreApplication::translate("HistoryDb", "Cannot look up a record");
    const FinishOnExit done(qryHasFilename);
    qryHasFilename.bindValue(QStringLiteral(":fil"), filename);
    if (!qryHasFilename.exec()) return failQuery(what, qryHasFilename);
    if (qryHasFilename.next()) return true;
    if (qryHasFilename.lastError().isValid()) return failQuery(what, qryHasFilename);
    return false;
}

bool HistoryDb::addRecord(const QString& recFileName) {
    if (!requireOpen()) return false;
    const RecordPathParts parts = splitRecordPath(recFileName);
    const FinishOnExit done(qryInsert);
    qryInsert.bindValue(QStringLiteral(":fil"), parts.fil);
    qryInsert.bindValue(QStringLiteral(":dir"), parts.dir);
    qryInsert.bindValue(QStringLiteral(":path"), parts.path);
    if (!qryInsert.exec())
        return failQuery(QCoreApplication::translate("HistoryDb", "Cannot add the record"),
                         qryInsert);
    return true;
}

bool HistoryDb::renameRecord(int id, const QString& filename, const QString& filepath) {
    if (!requireOpen()) return false;
    const FinishOnExit done(qryRename);
    qryRename.bindValue(QStringLiteral(":fil"), filename);
    qryRename.bindValue(QStringLiteral(":path"), filepath);
    qryRename.bindValue(QStringLiteral(":ids"), id);
    const QString what = QCoreApplication::translate("HistoryDb", "Cannot rename the record");
    if (!qryRename.exec()) return failQuery(what, qryRename);
    if (qryRename.numRowsAffected() != 1)
        return fail(what, QCoreApplication::translate("HistoryDb",
                                                      "The record is no longer in the history"));
    return true;
}

bool HistoryDb::deleteRecord(int id) {
    if (!requireOpen()) return false;
    const FinishOnExit done(qryDeleteOne);
    qryDeleteOne.bindValue(QStringLiteral(":ids"), id);
    const QString what = QCoreApplication::translate("HistoryDb", "Cannot remove the record");
    if (!qryDeleteOne.exec()) return failQuery(what, qryDeleteOne);
    if (qryDeleteOne.numRowsAffected() != 1)
        return fail(what, QCoreApplication::translate("HistoryDb",
                                                      "The record is no longer in the history"));
    return true;
}

bool HistoryDb::restoreRecord(const HistoryRow& row, int* newId) {
    if (!requireOpen()) return false;
    const QString what = QCoreApplication::translate("HistoryDb", "Cannot put the record back");
    // The row's own id when nobody took it since; the id is only a link, the date is what
    // orders the history, so another id keeps the record in its place.
    HistoryRow taken;
    m_lastError.clear();
    const bool idTaken = findById(row.id, &taken);
    if (!idTaken && !m_lastError.isEmpty()) return false;
    QSqlQuery& q = idTaken ? qryRestoreNewId : qryRestore;
    const FinishOnExit done(q);
    if (!idTaken) q.bindValue(QStringLiteral(":ids"), row.id);
    q.bindValue(QStringLiteral(":fil"), row.filename);
    q.bindValue(QStringLiteral(":dir"), row.filedir);
    q.bindValue(QStringLiteral(":path"), row.filepath);
    q.bindValue(QStringLiteral(":created"), row.dateCreated);
    if (!q.exec()) return failQuery(what, q);
    if (newId) *newId = idTaken ? q.lastInsertId().toInt() : row.id;
    return true;
}

bool HistoryDb::clear() {
    if (!requireOpen()) return false;
    const FinishOnExit done(qryClear);
    if (!qryClear.exec())
        return failQuery(QCoreApplication::translate("HistoryDb", "Cannot clear the history"),
                         qryClear);
    return true;
}

int HistoryDb::pruneMissing() {
    if (!requireOpen()) return -1;
    const std::function<bool(const QString&)> fileExists = currentFileCheck();

    // Read every row and finish the select before looking at a single file: a select standing
    // part-way through its rows keeps a read lock, and a file check may take as long as a slow
    // or hung folder makes it.
    QList<RowFile> rows;
    const bool read = [&] {
        const QString what = QCoreApplication::translate("HistoryDb", "Cannot read the history");
        const FinishOnExit done(qryClearNonEx);
        if (!qryClearNonEx.exec()) return failQuery(what, qryClearNonEx);
        const QSqlRecord rec = qryClearNonEx.record();
        const int idCol = rec.indexOf(QStringLiteral("id_data"));
        const int pathCol = rec.indexOf(QStringLiteral("filepath"));
        if (idCol < 0 || pathCol < 0) {
            return fail(QCoreApplication::translate("HistoryDb",
                                                    "The history table lacks one of its columns"),
                        QString());
        }
        while (qryClearNonEx.next()) {
            rows.append(
                {qryClearNonEx.value(idCol).toInt(), qryClearNonEx.value(pathCol).toString()});
        }
        if (qryClearNonEx.lastError().isValid()) return failQuery(what, qryClearNonEx);
        return true;
    }();
    if (!read) return -1;

    QList<RowFile> missing;
    for (const RowFile& row : std::as_const(rows)) {
        if (!fileExists(row.filepath)) missing.append(row);
    }
    if (missing.isEmpty()) {
        qCDebug(lcHistory) << "pruning pass: every file is there";
        return 0;
    }

    // One transaction for the deletes: a single journal sync instead of one per row, and a
    // failure part-way leaves the history exactly as it was.
    if (!execPlain(QCoreApplication::translate("HistoryDb", "Cannot start the pruning pass"),
                   kBeginWriteSql))
        return -1;

    // Undoes the pass after a failure, keeping the failure's message (not the rollback's).
    const auto rollback = [&] {
        qryFindById.finish();
        qryExecIDS.finish();
        QSqlQuery q(conn);
        if (!q.exec(kRollbackSql)) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("Cannot undo the pruning pass: ") + q.lastError().text();
        }
        return -1;
    };

    int removed = 0;
    for (const RowFile& row : std::as_const(missing)) {
        // The rows were read before the lock was taken: another program may have removed one
        // since or pointed it at another file, which was never checked. Ids are never reused
        // (AUTOINCREMENT), so the same id with the same path is the row that was checked.
        HistoryRow now;
        if (!findById(row.id, &now)) {
            if (!m_lastError.isEmpty()) return rollback();
            continue;  // gone already
        }
        if (now.filepath != row.filepath) {
            qCDebug(lcHistory) << "pruning pass: row" << row.id << "names another file now; kept";
            continue;
        }
        qryExecIDS.bindValue(QStringLiteral(":ids"), row.id);
        if (!qryExecIDS.exec()) {
            failQuery(QCoreApplication::translate("HistoryDb", "Cannot remove a record"),
                      qryExecIDS);
            return rollback();
        }
        ++removed;
    }
    qryExecIDS.finish();

    // A commit that meets a reader's lock leaves the transaction open; undo it rather than keep
    // the write lock, so the history stays as it was (all or nothing).
    if (!execPlain(QCoreApplication::translate("HistoryDb", "Cannot finish the pruning pass"),
                   kCommitSql))
        return rollback();
    qCDebug(lcHistory) << "pruning pass removed" << removed << "rows";
    return removed;
}
