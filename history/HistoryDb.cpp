#include "HistoryDb.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <atomic>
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
const QString kHasFilenameSql =
    QStringLiteral("SELECT 1 FROM tblData WHERE filename=:fil LIMIT 1;");
// QSQLITE connects lazily: the open call succeeds even for a file full of garbage. Reading the
// schema cookie makes SQLite look at the file header, so a foreign file fails right at open.
const QString kProbeSql = QStringLiteral("PRAGMA schema_version;");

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

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("vospa_history_%1").arg(counter.fetch_add(1) + 1);
}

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

HistoryDb::~HistoryDb() {
    {
        QSqlDatabase db = database();
        if (db.isValid()) db.close();
    }
    // Only after every handle of the connection has gone out of scope.
    if (QSqlDatabase::contains(m_connectionName)) QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase HistoryDb::database() const {
    return QSqlDatabase::database(m_connectionName, /*open=*/false);
}

bool HistoryDb::fail(const QString& what, const QString& detail) {
    m_lastError = detail.trimmed().isEmpty() ? what : detail.trimmed();
    return false;
}

bool HistoryDb::failQuery(const QString& what, const QSqlQuery& query) {
    const QSqlError err = query.lastError();
    // The engine's own message ("UNIQUE constraint failed: tblData.filename", "file is not a
    // database", ...) is what the user should see; Qt's driver text only says which call failed.
    const QString engine = err.databaseText();
    return fail(what, engine.isEmpty() ? err.driverText() : engine);
}

bool HistoryDb::requireOpen() {
    m_lastError.clear();
    if (m_open && database().isOpen()) return true;
    return fail(QStringLiteral("The history database is not open"), QString());
}

bool HistoryDb::open(const QString& dbPath) {
    m_lastError.clear();
    m_open = false;
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase old = database();
            old.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    // An empty name would give SQLite's private temporary database instead of a file.
    if (dbPath.isEmpty()) return fail(QStringLiteral("No history database path given"), QString());

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid()) {
        return fail(QStringLiteral("The SQLite driver (QSQLITE) is not available"),
                    db.lastError().text());
    }
    db.setDatabaseName(dbPath);
    if (!db.open()) {
        const QSqlError err = db.lastError();
        return fail(err.driverText(), err.databaseText());
    }

    bool ok = false;
    {
        QSqlQuery probe(db);
        if (!probe.exec(kProbeSql)) {
            failQuery(QStringLiteral("Cannot read the history database"), probe);
        } else {
            QSqlQuery create(db);
            if (!create.exec(kCreateTableSql)) {
                failQuery(QStringLiteral("Cannot create the history table"), create);
            } else {
                ok = true;
            }
        }
    }
    if (!ok) {
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

bool HistoryDb::isOpen() const {
    return m_open && database().isOpen();
}

bool HistoryDb::readAll(QList<HistoryRow>* rows) {
    if (!requireOpen()) return false;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(kTableSelectSql)) return failQuery(QStringLiteral("Cannot read the history"), q);
    const RowColumns cols(q.record());
    if (!cols.complete()) {
        return fail(QStringLiteral("The history table lacks one of its columns"), QString());
    }
    QList<HistoryRow> result;
    while (q.next()) result.append(cols.read(q));
    if (q.lastError().isValid()) return failQuery(QStringLiteral("Cannot read the history"), q);
    if (rows) *rows = std::move(result);
    return true;
}

bool HistoryDb::findById(int id, HistoryRow* row) {
    if (!requireOpen()) return false;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(kFindByIdSql)) return failQuery(QStringLiteral("Cannot look up a record"), q);
    q.bindValue(QStringLiteral(":ids"), id);
    if (!q.exec()) return failQuery(QStringLiteral("Cannot look up a record"), q);
    const RowColumns cols(q.record());
    if (!cols.complete()) {
        return fail(QStringLiteral("The history table lacks one of its columns"), QString());
    }
    if (!q.next()) {
        if (q.lastError().isValid()) {
            return failQuery(QStringLiteral("Cannot look up a record"), q);
        }
        return false;  // no such row: not an error
    }
    if (row) *row = cols.read(q);
    return true;
}

bool HistoryDb::hasFilename(const QString& filename) {
    if (!requireOpen()) return false;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(kHasFilenameSql)) return failQuery(QStringLiteral("Cannot look up a record"), q);
    q.bindValue(QStringLiteral(":fil"), filename);
    if (!q.exec()) return failQuery(QStringLiteral("Cannot look up a record"), q);
    if (q.next()) return true;
    if (q.lastError().isValid()) return failQuery(QStringLiteral("Cannot look up a record"), q);
    return false;
}

bool HistoryDb::addRecord(const QString& recFileName) {
    if (!requireOpen()) return false;
    const RecordPathParts parts = splitRecordPath(recFileName);
    QSqlQuery q(database());
    if (!q.prepare(kInsertSql)) return failQuery(QStringLiteral("Cannot add the record"), q);
    q.bindValue(QStringLiteral(":fil"), parts.fil);
    q.bindValue(QStringLiteral(":dir"), parts.dir);
    q.bindValue(QStringLiteral(":path"), parts.path);
    if (!q.exec()) return failQuery(QStringLiteral("Cannot add the record"), q);
    return true;
}

bool HistoryDb::clear() {
    if (!requireOpen()) return false;
    QSqlQuery q(database());
    if (!q.exec(kClearSql)) return failQuery(QStringLiteral("Cannot clear the history"), q);
    return true;
}

int HistoryDb::pruneMissing() {
    if (!requireOpen()) return -1;
    QSqlDatabase db = database();
    // One transaction for the whole pass: a single journal sync instead of one per row, and a
    // failure part-way leaves the history exactly as it was.
    if (!db.transaction()) {
        fail(QStringLiteral("Cannot start the pruning pass"), db.lastError().databaseText());
        return -1;
    }

    const auto abandon = [&](const QString& what, const QSqlQuery& q) {
        failQuery(what, q);
        db.rollback();
        return -1;
    };

    // Walk every row first and delete afterwards, so no delete runs under the open select.
    QList<int> missing;
    {
        QSqlQuery walk(db);
        walk.setForwardOnly(true);
        if (!walk.exec(kSelectAllSql)) {
            return abandon(QStringLiteral("Cannot read the history"), walk);
        }
        const QSqlRecord rec = walk.record();
        const int idCol = rec.indexOf(QStringLiteral("id_data"));
        const int pathCol = rec.indexOf(QStringLiteral("filepath"));
        if (idCol < 0 || pathCol < 0) {
            fail(QStringLiteral("The history table lacks one of its columns"), QString());
            db.rollback();
            return -1;
        }
        while (walk.next()) {
            if (!recordFileExists(walk.value(pathCol).toString())) {
                missing.append(walk.value(idCol).toInt());
            }
        }
        if (walk.lastError().isValid()) {
            return abandon(QStringLiteral("Cannot read the history"), walk);
        }
    }

    {
        QSqlQuery del(db);
        if (!del.prepare(kDeleteByIdSql)) {
            return abandon(QStringLiteral("Cannot remove a record"), del);
        }
        for (const int id : std::as_const(missing)) {
            del.bindValue(QStringLiteral(":ids"), id);
            if (!del.exec()) return abandon(QStringLiteral("Cannot remove a record"), del);
        }
    }

    if (!db.commit()) {
        fail(QStringLiteral("Cannot finish the pruning pass"), db.lastError().databaseText());
        db.rollback();
        return -1;
    }
    return static_cast<int>(missing.size());
}
