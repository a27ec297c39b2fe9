#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <memory>

#include "DatabaseLock.h"
#include "HistoryDb.h"
#include "TestEnv.h"

namespace {

// The table as SQLite keeps it in sqlite_master: the CREATE text without "IF NOT EXISTS" and
// without the closing semicolon, line breaks and tabs untouched.
const QString kStoredTableSql = QStringLiteral(
    "CREATE TABLE tblData\n"
    "(\n"
    "\tid_data INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "\tfilename VARCHAR(255) UNIQUE NOT NULL,\n"
    "\tfiledir text NOT NULL,\n"
    "\tfilepath text NOT NULL,\n"
    "\tdate_created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP\n"
    ")");

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the sqlite3 command line on `db` with `sql` on its standard input: an independent second
// connection, the same engine a user or an older build would use on records.db.
CliResult sqliteCli(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db});
    CliResult r;
    if (!p.waitForStarted(10000)) {
        r.err = QStringLiteral("sqlite3 did not start");
        return r;
    }
    p.write(sql.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("sqlite3 timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString cliScalar(const QString& db, const QString& sql) {
    const CliResult r = sqliteCli(db, sql);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

QStringList filenames(const QList<HistoryRow>& rows) {
    QStringList names;
    for (const HistoryRow& r : rows) names << r.filename;
    return names;
}

class HistoryDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::makeTempDir(QStringLiteral("history"));
        dbPath = dir + QStringLiteral("/records.db");
    }

    QString dir;
    QString dbPath;
};

TEST(HistoryStatements, TextsAreTheFileFormatContract) {
    EXPECT_EQ(HistoryDb::kCreateTableSql,
              QStringLiteral("CREATE TABLE IF NOT EXISTS tblData\n(\n"
                             "\tid_data INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                             "\tfilename VARCHAR(255) UNIQUE NOT NULL,\n"
                             "\tfiledir text NOT NULL,\n"
                             "\tfilepath text NOT NULL,\n"
                             "\tdate_created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP\n"
                             ");"));
    EXPECT_EQ(
        HistoryDb::kInsertSql,
        QStringLiteral("INSERT INTO tblData(filename,filedir,filepath) VALUES(:fil,:dir,:path);"));
    EXPECT_EQ(HistoryDb::kClearSql, QStringLiteral("delete from tblData;"));
    EXPECT_EQ(HistoryDb::kSelectAllSql, QStringLiteral("SELECT * FROM tblData;"));
    EXPECT_EQ(HistoryDb::kDeleteByIdSql, QStringLiteral("DELETE FROM tblData WHERE id_data=:ids;"));
    EXPECT_EQ(HistoryDb::kTableSelectSql,
              QStringLiteral("SELECT * FROM tblData ORDER BY date_created"));
}

TEST_F(HistoryDbTest, FirstOpenCreatesFileAndTable) {
    ASSERT_FALSE(QFile::exists(dbPath));
    HistoryDb db;
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(QFile::exists(dbPath));

    QList<HistoryRow> rows{HistoryRow{}};
    ASSERT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
    EXPECT_TRUE(rows.isEmpty());

    EXPECT_EQ(
        cliScalar(dbPath, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='tblData';")),
        kStoredTableSql);
}

TEST_F(HistoryDbTest, TableMatchesOneMadeBySqliteCliAndRowsComeOldestFirst) {
    // A history written by another tool from the same CREATE text, with rows inserted out of
    // date order; explicit dates make the expected order unambiguous.
    const QString sql =
        HistoryDb::kCreateTableSql + QStringLiteral(
                                         "\nINSERT INTO tblData(filename,filedir,filepath,"
                                         "date_created) VALUES"
                                         "('Rec b.mp3','/m','/m/Rec b.mp3','2024-03-01 10:00:00'),"
                                         "('Rec a.mp3','/m','/m/Rec a.mp3','2023-12-31 23:59:59'),"
                                         "('Rec c.ogg','/','/Rec c.ogg','2024-03-01 10:00:01');\n");
    const CliResult made = sqliteCli(dbPath, sql);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const QString otherPath = dir + QStringLiteral("/ours.db");
    {
        HistoryDb ours;
        ASSERT_TRUE(ours.open(otherPath)) << ours.lastError().toStdString();
    }
    const QString schemaSql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name='tblData';");
    EXPECT_EQ(cliScalar(otherPath, schemaSql), cliScalar(dbPath, schemaSql));
    EXPECT_EQ(cliScalar(dbPath, schemaSql), kStoredTableSql);

    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(filenames(rows),
              (QStringList{QStringLiteral("Rec a.mp3"), QStringLiteral("Rec b.mp3"),
                           QStringLiteral("Rec c.ogg")}));
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[0].filedir, QStringLiteral("/m"));
    EXPECT_EQ(rows[0].filepath, QStringLiteral("/m/Rec a.mp3"));
    EXPECT_EQ(rows[0].dateCreated, QStringLiteral("2023-12-31 23:59:59"));
    EXPECT_EQ(rows[1].id, 1);
    EXPECT_EQ(rows[2].id, 3);
    EXPECT_EQ(rows[2].filedir, QStringLiteral("/"));
    EXPECT_EQ(rows[2].dateCreated, QStringLiteral("2024-03-01 10:00:01"));
}

TEST_F(HistoryDbTest, ReopenKeepsRowsAndAddedRowsGetUtcTimestamps) {
    const QString path = QStringLiteral("/home/u/Music/Rec 20240301 101500.mp3");
    {
        HistoryDb db;
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
        ASSERT_TRUE(db.addRecord(path)) << db.lastError().toStdString();
    }
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].filename, QStringLiteral("Rec 20240301 101500.mp3"));
    EXPECT_EQ(rows[0].filedir, QStringLiteral("/home/u/Music"));
    EXPECT_EQ(rows[0].filepath, path);
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    ASSERT_TRUE(stamp.match(rows[0].dateCreated).hasMatch()) << rows[0].dateCreated.toStdString();
    QDateTime when =
        QDateTime::fromString(rows[0].dateCreated, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    when.setTimeZone(QTimeZone::utc());
    // Stored in UTC, not local time: within a few minutes of now in UTC.
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())), 300);
}

TEST_F(HistoryDbTest, IdsAreNeverReusedAfterClear) {
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(db.addRecord(QStringLiteral("/r/Rec %1.mp3").arg(i)));
    }
    ASSERT_TRUE(db.clear()) << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_TRUE(rows.isEmpty());

    // The same file name is free again, and the new row still gets a fresh id.
    ASSERT_TRUE(db.addRecord(QStringLiteral("/r/Rec 1.mp3"))) << db.lastError().toStdString();
    ASSERT_TRUE(db.readAll(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, 4);

    // Also across a reopen: the sequence lives in the file.
    HistoryDb again;
    ASSERT_TRUE(again.open(dbPath));
    ASSERT_TRUE(again.clear());
    ASSERT_TRUE(again.addRecord(QStringLiteral("/r/Rec 9.mp3")));
    ASSERT_TRUE(again.readAll(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, 5);
}

TEST_F(HistoryDbTest, DuplicateFileNameIsRefusedWhateverTheFolder) {
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    ASSERT_TRUE(db.addRecord(QStringLiteral("/a/Rec 1.mp3")));
    EXPECT_FALSE(db.addRecord(QStringLiteral("/b/Rec 1.mp3")));
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("UNIQUE constraint failed")))
        << db.lastError().toStdString();
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("tblData.filename")))
        << db.lastError().toStdString();
    EXPECT_FALSE(db.lastErrorWasBusy());  // a real refusal, not "try again later"

    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].filedir, QStringLiteral("/a"));

    // The connection is fine afterwards and the error does not stick.
    EXPECT_TRUE(db.addRecord(QStringLiteral("/b/Rec 2.mp3")));
    EXPECT_TRUE(db.lastError().isEmpty());
}

TEST_F(HistoryDbTest, OpenFailsOnFilesThatAreNotHistories) {
    QByteArray noise(8192, Qt::Uninitialized);
    QRandomGenerator gen(20240301);
    for (char& c : noise) c = static_cast<char>(gen.bounded(256));
    ASSERT_TRUE(writeFile(dir + QStringLiteral("/noise.db"), noise));
    ASSERT_TRUE(writeFile(dir + QStringLiteral("/text.db"),
                          QByteArrayLiteral("This is a text file, not a database.\n")));
    ASSERT_TRUE(writeFile(dir + QStringLiteral("/long-text.db"),
                          QByteArray("[General]\nkey=value\n").repeated(400)));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.db")));

    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"random bytes", dir + QStringLiteral("/noise.db")},
        {"short text file", dir + QStringLiteral("/text.db")},
        {"long text file", dir + QStringLiteral("/long-text.db")},
        {"a folder", dir + QStringLiteral("/folder.db")},
        {"missing folder", dir + QStringLiteral("/no/such/folder/records.db")},
        {"empty path", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = [&] {
            QFile f(c.path);
            return !c.path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        HistoryDb db;
        EXPECT_FALSE(db.open(c.path));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_FALSE(db.lastErrorWasBusy());
        // Nothing works on a failed history, and each call says why.
        QList<HistoryRow> rows;
        EXPECT_FALSE(db.readAll(&rows));
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_FALSE(db.addRecord(QStringLiteral("/x/Rec.mp3")));
        EXPECT_EQ(db.pruneMissing(), -1);
        EXPECT_FALSE(db.clear());
        // A foreign file is left as it was.
        QFile f(c.path);
        if (!before.isEmpty() && f.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(f.readAll(), before);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/no")));

    HistoryDb db;
    EXPECT_FALSE(db.open(dir + QStringLiteral("/noise.db")));
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("not a database")))
        << db.lastError().toStdString();
    // The same object can still open a good file afterwards.
    EXPECT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    EXPECT_TRUE(db.addRecord(QStringLiteral("/x/Rec.mp3")));
}

TEST(SplitRecordPath, TableOfPaths) {
    const struct {
        QString path, fil, dir;
    } cases[] = {
        // A file in the root folder keeps the root's separator.
        {QStringLiteral("/Rec.mp3"), QStringLiteral("Rec.mp3"), QStringLiteral("/")},
        {QStringLiteral("/home/u/Music/Rec 20240301 101500.mp3"),
         QStringLiteral("Rec 20240301 101500.mp3"), QStringLiteral("/home/u/Music")},
        {QStringLiteral("music/Rec.wav"), QStringLiteral("Rec.wav"), QStringLiteral("music")},
        // A destination typed with a trailing separator: both separators stay.
        {QStringLiteral("/home/u/Music//Rec.mp3"), QStringLiteral("Rec.mp3"),
         QStringLiteral("/home/u/Music//")},
        {QStringLiteral("//Rec.mp3"), QStringLiteral("Rec.mp3"), QStringLiteral("//")},
        // No separator at all: everything is the file name.
        {QStringLiteral("Rec.mp3"), QStringLiteral("Rec.mp3"), QString()},
        {QString(), QString(), QString()},
        // Nothing after the last separator.
        {QStringLiteral("/home/u/Music/"), QString(), QStringLiteral("/home/u/Music")},
        {QStringLiteral("/"), QString(), QStringLiteral("/")},
        // Names outside Latin-1, including characters outside the BMP.
        {QStringLiteral("/home/jürgen/Музыка/Запись 1.mp3"), QStringLiteral("Запись 1.mp3"),
         QStringLiteral("/home/jürgen/Музыка")},
        {QStringLiteral("/tmp/録音/🎙 Rec 🎵.ogg"), QStringLiteral("🎙 Rec 🎵.ogg"),
         QStringLiteral("/tmp/録音")},
#ifdef Q_OS_WIN
        {QStringLiteral("C:\\Rec.mp3"), QStringLiteral("Rec.mp3"), QStringLiteral("C:\\")},
        {QStringLiteral("C:\\Music\\Rec.mp3"), QStringLiteral("Rec.mp3"),
         QStringLiteral("C:\\Music")},
        {QStringLiteral("C:\\Music\\\\Rec.mp3"), QStringLiteral("Rec.mp3"),
         QStringLiteral("C:\\Music\\\\")},
        {QStringLiteral("C:Rec.mp3"), QStringLiteral("Rec.mp3"), QStringLiteral("C:")},
        {QStringLiteral("C:/Music/Rec.mp3"), QStringLiteral("Rec.mp3"), QStringLiteral("C:/Music")},
#else
        // Backslashes and colons are ordinary name characters here.
        {QStringLiteral("/srv/a:b/Rec\\1:2.mp3"), QStringLiteral("Rec\\1:2.mp3"),
         QStringLiteral("/srv/a:b")},
        {QStringLiteral("C:\\Music\\Rec.mp3"), QStringLiteral("C:\\Music\\Rec.mp3"), QString()},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const RecordPathParts parts = splitRecordPath(c.path);
        EXPECT_EQ(parts.fil, c.fil);
        EXPECT_EQ(parts.dir, c.dir);
        EXPECT_EQ(parts.path, c.path);
    }
}

TEST_F(HistoryDbTest, AddRecordStoresTheSplitParts) {
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    const QStringList paths{QStringLiteral("/Rec root.mp3"),
                            QStringLiteral("/home/u/Music//Rec double.mp3"),
                            QStringLiteral("/home/jürgen/Музыка/Запись 1.mp3")};
    for (const QString& p : paths) ASSERT_TRUE(db.addRecord(p)) << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    ASSERT_EQ(rows.size(), paths.size());
    for (const HistoryRow& r : rows) {
        const RecordPathParts parts = splitRecordPath(r.filepath);
        EXPECT_EQ(r.filename, parts.fil);
        EXPECT_EQ(r.filedir, parts.dir);
    }
    HistoryRow row;
    ASSERT_TRUE(db.findById(3, &row));
    EXPECT_EQ(row.filename, QStringLiteral("Запись 1.mp3"));
    EXPECT_EQ(row.filedir, QStringLiteral("/home/jürgen/Музыка"));
    // The text reaches the file as the same characters another client reads.
    EXPECT_EQ(cliScalar(dbPath, QStringLiteral("SELECT filedir FROM tblData WHERE id_data=2;")),
              QStringLiteral("/home/u/Music//"));
    EXPECT_EQ(cliScalar(dbPath, QStringLiteral("SELECT filename FROM tblData WHERE id_data=3;")),
              QStringLiteral("Запись 1.mp3"));
}

TEST_F(HistoryDbTest, FindByIdAndHasFilenameTakeValuesAsParameters) {
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    // Quotes and SQL in a name must be data, never statement text.
    const QString tricky = QStringLiteral("Rec '); DELETE FROM tblData; --.mp3");
    ASSERT_TRUE(db.addRecord(QStringLiteral("/m/Rec 1.mp3")));
    ASSERT_TRUE(db.addRecord(QStringLiteral("/m/") + tricky)) << db.lastError().toStdString();

    EXPECT_TRUE(db.hasFilename(tricky));
    EXPECT_TRUE(db.hasFilename(QStringLiteral("Rec 1.mp3")));
    EXPECT_FALSE(db.hasFilename(QStringLiteral("rec 1.mp3")));  // the UNIQUE column is exact
    EXPECT_FALSE(db.hasFilename(QStringLiteral("' OR 1=1 --")));
    EXPECT_TRUE(db.lastError().isEmpty());

    HistoryRow row;
    ASSERT_TRUE(db.findById(2, &row));
    EXPECT_EQ(row.id, 2);
    EXPECT_EQ(row.filename, tricky);
    EXPECT_EQ(row.filepath, QStringLiteral("/m/") + tricky);
    EXPECT_FALSE(db.findById(99, &row));
    EXPECT_TRUE(db.lastError().isEmpty());  // not found is not an error
    EXPECT_EQ(row.id, 2);                   // and leaves the output alone

    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_EQ(rows.size(), 2);
}

TEST_F(HistoryDbTest, TwoObjectsOnOneFileKeepSeparateConnections) {
    auto first = std::make_unique<HistoryDb>();
    HistoryDb second;
    ASSERT_TRUE(first->open(dbPath));
    ASSERT_TRUE(second.open(dbPath));
    ASSERT_TRUE(first->addRecord(QStringLiteral("/m/Rec 1.mp3")));
    ASSERT_TRUE(second.addRecord(QStringLiteral("/m/Rec 2.mp3")));
    first.reset();  // removing one connection must not disturb the other
    QList<HistoryRow> rows;
    ASSERT_TRUE(second.readAll(&rows)) << second.lastError().toStdString();
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(second.isOpen());
}

TEST(RecordFileExists, FollowsLinksAndRejectsFolders) {
    const QString d = testenv::makeTempDir(QStringLiteral("exists"));
    ASSERT_TRUE(writeFile(d + QStringLiteral("/rec.mp3"), QByteArrayLiteral("ID3")));
    ASSERT_TRUE(writeFile(d + QStringLiteral("/empty.mp3"), QByteArray()));
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("folder.mp3")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/rec.mp3"), d + QStringLiteral("/to-file.mp3")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/to-file.mp3"), d + QStringLiteral("/chain.mp3")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/gone.mp3"), d + QStringLiteral("/dangling.mp3")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/folder.mp3"), d + QStringLiteral("/to-dir.mp3")));

    const struct {
        QString name;
        bool exists;
    } cases[] = {
        {QStringLiteral("rec.mp3"), true},     {QStringLiteral("empty.mp3"), true},
        {QStringLiteral("folder.mp3"), false}, {QStringLiteral("to-file.mp3"), true},
        {QStringLiteral("chain.mp3"), true},   {QStringLiteral("dangling.mp3"), false},
        {QStringLiteral("to-dir.mp3"), false}, {QStringLiteral("gone.mp3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(recordFileExists(d + QLatin1Char('/') + c.name), c.exists);
    }
    EXPECT_FALSE(recordFileExists(QString()));
    EXPECT_FALSE(recordFileExists(d + QStringLiteral("/rec.mp3/inner")));
}

TEST_F(HistoryDbTest, PruneRemovesOnlyRowsWhoseFileIsGone) {
    const QString rec = dir + QStringLiteral("/rec");
    ASSERT_TRUE(QDir().mkpath(rec));
    ASSERT_TRUE(writeFile(rec + QStringLiteral("/kept.mp3"), QByteArrayLiteral("x")));
    ASSERT_TRUE(QFile::link(rec + QStringLiteral("/kept.mp3"), rec + QStringLiteral("/link.mp3")));
    ASSERT_TRUE(
        QFile::link(rec + QStringLiteral("/nowhere.mp3"), rec + QStringLiteral("/dangling.mp3")));
    ASSERT_TRUE(QDir(rec).mkdir(QStringLiteral("now-a-folder.mp3")));

    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    const QStringList names{QStringLiteral("kept.mp3"),     QStringLiteral("deleted.mp3"),
                            QStringLiteral("link.mp3"),     QStringLiteral("now-a-folder.mp3"),
                            QStringLiteral("dangling.mp3"), QStringLiteral("also-deleted.ogg")};
    for (const QString& n : names) ASSERT_TRUE(db.addRecord(rec + QLatin1Char('/') + n));

    EXPECT_EQ(db.pruneMissing(), 4) << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_EQ(filenames(rows),
              (QStringList{QStringLiteral("kept.mp3"), QStringLiteral("link.mp3")}));
    QSet<int> ids;
    for (const HistoryRow& r : rows) ids.insert(r.id);
    EXPECT_EQ(ids, (QSet<int>{1, 3}));
    // The files on disk are never touched.
    EXPECT_TRUE(QFileInfo(rec + QStringLiteral("/now-a-folder.mp3")).isDir());
    EXPECT_TRUE(QFileInfo(rec + QStringLiteral("/dangling.mp3")).isSymLink());

    // The pass committed: another connection sees it, and a second pass finds nothing.
    EXPECT_EQ(cliScalar(dbPath, QStringLiteral("SELECT count(*) FROM tblData;")),
              QStringLiteral("2"));
    EXPECT_EQ(db.pruneMissing(), 0);

    ASSERT_TRUE(db.clear());
    EXPECT_EQ(db.pruneMissing(), 0);
}

TEST_F(HistoryDbTest, PruneFailurePartWayLeavesEveryRow) {
    const QString rec = dir + QStringLiteral("/rec");
    ASSERT_TRUE(QDir().mkpath(rec));
    ASSERT_TRUE(writeFile(rec + QStringLiteral("/kept.mp3"), QByteArrayLiteral("x")));

    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    for (const char* n : {"gone1.mp3", "kept.mp3", "gone2.mp3", "gone3.mp3"}) {
        ASSERT_TRUE(db.addRecord(rec + QLatin1Char('/') + QLatin1String(n)));
    }
    // Another client adds a trigger that refuses the last of the three deletes, so the first
    // two have already run inside the pass when it fails.
    const CliResult trig = sqliteCli(
        dbPath, QStringLiteral("CREATE TRIGGER refuse_prune BEFORE DELETE ON tblData "
                               "WHEN old.id_data = 4 BEGIN SELECT RAISE(ABORT, 'prune refused "
                               "by test'); END;"));
    ASSERT_EQ(trig.exitCode, 0) << trig.err.toStdString();

    EXPECT_EQ(db.pruneMissing(), -1);
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("prune refused by test")))
        << db.lastError().toStdString();
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
    EXPECT_EQ(rows.size(), 4);

    // Rolled back, not left hanging: another client sees all rows and can write at once.
    EXPECT_EQ(cliScalar(dbPath, QStringLiteral("SELECT count(*) FROM tblData;")),
              QStringLiteral("4"));
    const CliResult drop =
        sqliteCli(dbPath, QStringLiteral(".timeout 0\nDROP TRIGGER refuse_prune;"));
    ASSERT_EQ(drop.exitCode, 0) << drop.err.toStdString();

    EXPECT_EQ(db.pruneMissing(), 3) << db.lastError().toStdString();
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_EQ(filenames(rows), QStringList{QStringLiteral("kept.mp3")});
}

// The pass looks at the files with no lock held on records.db: another program writes while a
// file is being checked, without waiting. What it changed meanwhile is respected: a row it removed
// is not counted, a row it pointed at a file that exists is kept, a row it added was never looked
// at and waits for the next pass.
TEST_F(HistoryDbTest, PruneLooksAtFilesWithNoLockHeld) {
    const QString rec = dir + QStringLiteral("/rec");
    ASSERT_TRUE(QDir().mkpath(rec));
    const QString kept = rec + QStringLiteral("/kept.mp3");
    ASSERT_TRUE(writeFile(kept, QByteArrayLiteral("x")));

    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    for (const char* n : {"gone1.mp3", "gone2.mp3", "gone3.mp3", "kept.mp3"}) {
        ASSERT_TRUE(db.addRecord(rec + QLatin1Char('/') + QLatin1String(n)));
    }

    QStringList checked;
    CliResult write;
    HistoryDb::setFileCheckForTesting([&](const QString& path) {
        if (checked.isEmpty()) {
            // No busy wait: any lock the pass held would fail this at once.
            write = sqliteCli(dbPath, QStringLiteral(".timeout 0\nBEGIN IMMEDIATE;\n"
                                                     "DELETE FROM tblData WHERE id_data=2;\n"
                                                     "UPDATE tblData SET filepath='%1' WHERE "
                                                     "id_data=3;\n"
                                                     "INSERT INTO tblData(filename,filedir,"
                                                     "filepath) VALUES('gone4.mp3','%2','%2/"
                                                     "gone4.mp3');\nCOMMIT;\n")
                                          .arg(kept, rec));
        }
        checked << QFileInfo(path).fileName();
        return recordFileExists(path);
    });
    const auto restore = qScopeGuard([] { HistoryDb::setFileCheckForTesting(nullptr); });

    EXPECT_EQ(db.pruneMissing(), 1) << db.lastError().toStdString();
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    EXPECT_TRUE(write.err.isEmpty()) << write.err.toStdString();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("gone1.mp3"), QStringLiteral("gone2.mp3"),
                                    QStringLiteral("gone3.mp3"), QStringLiteral("kept.mp3")}));
    QList<HistoryRow> rows;
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_EQ(filenames(rows), (QStringList{QStringLiteral("gone3.mp3"), QStringLiteral("kept.mp3"),
                                            QStringLiteral("gone4.mp3")}));

    // An empty check restores the real one, which the next pass uses.
    HistoryDb::setFileCheckForTesting(nullptr);
    checked.clear();
    EXPECT_EQ(db.pruneMissing(), 1) << db.lastError().toStdString();
    EXPECT_TRUE(checked.isEmpty());
    ASSERT_TRUE(db.readAll(&rows));
    EXPECT_EQ(filenames(rows),
              (QStringList{QStringLiteral("gone3.mp3"), QStringLiteral("kept.mp3")}));
}

TEST_F(HistoryDbTest, ReadAllFailsWhenTheTableHasGone) {
    HistoryDb db;
    ASSERT_TRUE(db.open(dbPath));
    ASSERT_TRUE(db.addRecord(QStringLiteral("/m/Rec 1.mp3")));
    const CliResult drop = sqliteCli(dbPath, QStringLiteral("DROP TABLE tblData;"));
    ASSERT_EQ(drop.exitCode, 0) << drop.err.toStdString();
    QList<HistoryRow> rows;
    EXPECT_FALSE(db.readAll(&rows));
    EXPECT_TRUE(db.lastError().contains(QStringLiteral("no such table")))
        << db.lastError().toStdString();
    EXPECT_FALSE(db.lastErrorWasBusy());
    EXPECT_FALSE(db.addRecord(QStringLiteral("/m/Rec 2.mp3")));
    EXPECT_FALSE(db.lastErrorWasBusy());
    EXPECT_FALSE(db.hasFilename(QStringLiteral("Rec 1.mp3")));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_EQ(db.pruneMissing(), -1);
    EXPECT_FALSE(db.lastError().isEmpty());
}

// A statement that meets another program's lock must give up within a fraction of a second
// (the window waits for it) and say that the database was busy, for every way a lock is held.
// The bound is loose on purpose: it tells a short wait from SQLite's five-second default.
TEST_F(HistoryDbTest, LockedDatabaseFailsQuicklyAndSaysBusy) {
    constexpr qint64 kQuickMs = 2000;
    const struct {
        const char* what;
        DatabaseLock::Holder holder;
        QString begin;
        bool readsBlocked;
    } cases[] = {
        {"sqlite3 shell, exclusive", DatabaseLock::Holder::SqliteShell,
         QStringLiteral("BEGIN EXCLUSIVE"), true},
        {"sqlite3 shell, immediate", DatabaseLock::Holder::SqliteShell,
         QStringLiteral("BEGIN IMMEDIATE"), false},
        {"second connection, exclusive", DatabaseLock::Holder::SecondConnection,
         QStringLiteral("BEGIN EXCLUSIVE"), true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + QStringLiteral("/locked-%1.db").arg(++round);
        const QString rec = dir + QStringLiteral("/gone-%1.mp3").arg(round);
        HistoryDb db;
        ASSERT_TRUE(db.open(path)) << db.lastError().toStdString();
        ASSERT_TRUE(db.addRecord(rec));

        DatabaseLock lock;
        QString why;
        ASSERT_TRUE(lock.acquire(c.holder, path, c.begin, &why)) << why.toStdString();

        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(db.addRecord(QStringLiteral("/m/Rec new.mp3")));
        EXPECT_LT(timer.elapsed(), kQuickMs);
        EXPECT_TRUE(db.lastErrorWasBusy()) << db.lastError().toStdString();
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("locked")))
            << db.lastError().toStdString();

        // The pruning pass has a row to delete; it fails as a whole and says why.
        timer.restart();
        EXPECT_EQ(db.pruneMissing(), -1);
        EXPECT_LT(timer.elapsed(), kQuickMs);
        EXPECT_TRUE(db.lastErrorWasBusy()) << db.lastError().toStdString();

        QList<HistoryRow> rows;
        timer.restart();
        const bool read = db.readAll(&rows);
        EXPECT_LT(timer.elapsed(), kQuickMs);
        if (c.readsBlocked) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(db.lastErrorWasBusy()) << db.lastError().toStdString();
            // A connection opened now cannot even read the schema; it fails the same way.
            HistoryDb late;
            timer.restart();
            EXPECT_FALSE(late.open(path));
            EXPECT_LT(timer.elapsed(), kQuickMs);
            EXPECT_TRUE(late.lastErrorWasBusy()) << late.lastError().toStdString();
        } else {
            // Readers are not held up by a writer's reserved lock.
            EXPECT_TRUE(read) << db.lastError().toStdString();
            EXPECT_FALSE(db.lastErrorWasBusy());
            EXPECT_EQ(rows.size(), 1);
        }

        // Once the other side lets go, the same connection works and the flag clears.
        lock.release();
        EXPECT_TRUE(db.addRecord(QStringLiteral("/m/Rec new.mp3"))) << db.lastError().toStdString();
        EXPECT_FALSE(db.lastErrorWasBusy());
        EXPECT_EQ(db.pruneMissing(), 2) << db.lastError().toStdString();
        ASSERT_TRUE(db.readAll(&rows));
        EXPECT_TRUE(rows.isEmpty());
    }
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything a caller can do on a history that failed to open fails, and says why.
void expectNothingWorks(HistoryDb& db) {
    EXPECT_FALSE(db.isOpen());
    QList<HistoryRow> rows;
    EXPECT_FALSE(db.readAll(&rows));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_FALSE(db.addRecord(QStringLiteral("/x/Rec.mp3")));
    EXPECT_FALSE(db.clear());
    EXPECT_EQ(db.pruneMissing(), -1);
    HistoryRow row;
    EXPECT_FALSE(db.findById(1, &row));
    EXPECT_FALSE(db.lastError().isEmpty());
}

// A history left by an older build or by another program: its tblData lacks columns the
// statements need. Opening it must refuse the file and leave it exactly as it was; a table that
// has every column (in any letter case, with more besides) is a history like any other.
TEST_F(HistoryDbTest, TableWithoutTheSchemaColumnsIsRefusedAndLeftAlone) {
    const struct {
        const char* what;
        QString sql;
        QStringList missing;  // empty: the file must open
    } cases[] = {
        {"two columns only",
         QStringLiteral("CREATE TABLE tblData(id_data INTEGER PRIMARY KEY, filename TEXT);"
                        "INSERT INTO tblData(filename) VALUES('Rec 1.mp3'),('Rec 2.mp3');"),
         {QStringLiteral("filedir"), QStringLiteral("filepath"), QStringLiteral("date_created")}},
        {"older table without date_created",
         QStringLiteral("CREATE TABLE tblData(id_data INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " filename VARCHAR(255) UNIQUE NOT NULL, filedir text NOT NULL,"
                        " filepath text NOT NULL);"
                        "INSERT INTO tblData(filename,filedir,filepath) VALUES"
                        "('Rec 1.mp3','/m','/m/Rec 1.mp3');"),
         {QStringLiteral("date_created")}},
        {"another program's table of that name",
         QStringLiteral("CREATE TABLE tblData(key TEXT, value BLOB);"
                        "CREATE TABLE settings(x);"
                        "INSERT INTO tblData VALUES('a', x'00ff'),('b', NULL);"),
         {QStringLiteral("id_data"), QStringLiteral("filename"), QStringLiteral("filedir"),
          QStringLiteral("filepath"), QStringLiteral("date_created")}},
        {"a view named tblData",
         QStringLiteral("CREATE TABLE t(x);INSERT INTO t VALUES(1);"
                        "CREATE VIEW tblData AS SELECT x AS id_data, x AS filename FROM t;"),
         {QStringLiteral("filedir"), QStringLiteral("filepath"), QStringLiteral("date_created")}},
        {"every column, other letter case, one more column",
         QStringLiteral("CREATE TABLE tblData(ID_DATA INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " FileName TEXT UNIQUE NOT NULL, filedir TEXT NOT NULL,"
                        " filepath TEXT NOT NULL, date_created DATETIME NOT NULL"
                        " DEFAULT CURRENT_TIMESTAMP, note TEXT);"
                        "INSERT INTO tblData(filename,filedir,filepath) VALUES"
                        "('Rec 1.mp3','/m','/m/Rec 1.mp3');"),
         {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + QStringLiteral("/schema-%1.db").arg(++round);
        const CliResult made = sqliteCli(path, c.sql);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QByteArray before = fileBytes(path);
        ASSERT_FALSE(before.isEmpty());

        HistoryDb db;
        if (c.missing.isEmpty()) {
            ASSERT_TRUE(db.open(path)) << db.lastError().toStdString();
            QList<HistoryRow> rows;
            ASSERT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].filepath, QStringLiteral("/m/Rec 1.mp3"));
            EXPECT_TRUE(db.addRecord(QStringLiteral("/m/Rec 2.mp3")))
                << db.lastError().toStdString();
            continue;
        }
        EXPECT_FALSE(db.open(path));
        const QString error = db.lastError();
        EXPECT_TRUE(error.startsWith(QStringLiteral("the table tblData lacks the column")))
            << error.toStdString();
        for (const QString& column : c.missing) {
            EXPECT_TRUE(error.contains(column))
                << column.toStdString() << " in " << error.toStdString();
        }
        EXPECT_FALSE(db.lastErrorWasBusy());
        expectNothingWorks(db);
        // Not a byte written, and no journal left behind.
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

// A real history whose file has a damaged page (a disk fault, a copy cut short). The page check
// must catch it at open, before any statement could write into the file, and say what it found.
TEST_F(HistoryDbTest, DamagedPagesFailOpenAndLeaveTheFileAsItWas) {
    {
        HistoryDb db;  // the table exactly as the program makes it
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
    }
    // Enough rows for tblData and its file-name index to span many pages.
    const CliResult filled = sqliteCli(
        dbPath, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                               "WHERE i < 2000) INSERT INTO tblData(filename,filedir,filepath) "
                               "SELECT 'Rec '||i||'.mp3', '/m', '/m/Rec '||i||'.mp3' FROM n;"));
    ASSERT_EQ(filled.exitCode, 0) << filled.err.toStdString();
    const int pageSize = cliScalar(dbPath, QStringLiteral("PRAGMA page_size;")).toInt();
    const int pageCount = cliScalar(dbPath, QStringLiteral("PRAGMA page_count;")).toInt();
    const int tableRoot =
        cliScalar(dbPath,
                  QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='tblData';"))
            .toInt();
    const int indexRoot =
        cliScalar(dbPath, QStringLiteral("SELECT rootpage FROM sqlite_master "
                                         "WHERE type='index' AND tbl_name='tblData';"))
            .toInt();
    ASSERT_GT(pageSize, 0);
    ASSERT_GT(pageCount, 10);
    ASSERT_EQ(tableRoot, 2);
    ASSERT_GT(indexRoot, 2);
    const QByteArray good = fileBytes(dbPath);
    ASSERT_EQ(good.size(), qint64(pageSize) * pageCount);
    {
        HistoryDb db;
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();  // sound before the damage
    }

    // Overwrites the cell pointers of one page (after its 12-byte header), so its b-tree cells
    // point outside the page; or cuts the file short.
    const auto smashPage = [&](int page) {
        QByteArray bytes = good;
        bytes.replace(qsizetype(page - 1) * pageSize + 16, 64, QByteArray(64, '\xff'));
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
        QString mentions;  // a text the reason must hold besides "malformed"
    } cases[] = {
        // SQLite may stop the check itself on this page; its own message then says enough.
        {"tblData's root page", smashPage(tableRoot), QStringLiteral("malformed")},
        {"the file-name index's root page", smashPage(indexRoot),
         QStringLiteral("page %1").arg(indexRoot)},
        {"the file cut in half", good.left(good.size() / 2), QStringLiteral("malformed")},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + QStringLiteral("/damaged-%1.db").arg(++round);
        ASSERT_TRUE(writeFile(path, c.bytes));

        HistoryDb db;
        EXPECT_FALSE(db.open(path));
        EXPECT_TRUE(db.lastError().contains(QStringLiteral("malformed")))
            << db.lastError().toStdString();
        EXPECT_TRUE(db.lastError().contains(c.mentions)) << db.lastError().toStdString();
        EXPECT_FALSE(db.lastErrorWasBusy());
        expectNothingWorks(db);
        EXPECT_EQ(fileBytes(path), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));

        // The object is not spoilt: it opens a sound history next.
        EXPECT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
        EXPECT_TRUE(db.hasFilename(QStringLiteral("Rec 2000.mp3")));
    }
}

// The statements are prepared once and run again and again; a look-up that stops after its
// first row must still let go of the file, or another program could not write to it until the
// next call. Reopening and destroying must leave no query on a removed connection.
TEST_F(HistoryDbTest, ReusedStatementsHoldNoLockBetweenCalls) {
    QStringList warnings;
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
            if (sink) sink->append(msg);
        });
    {
        HistoryDb db;
        ASSERT_TRUE(db.open(dbPath));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(db.addRecord(QStringLiteral("/m/Rec %1.mp3").arg(i)));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            EXPECT_TRUE(db.hasFilename(QStringLiteral("Rec 1.mp3")));
            HistoryRow row;
            EXPECT_TRUE(db.findById(2, &row));
            EXPECT_EQ(row.filename, QStringLiteral("Rec 2.mp3"));
            QList<HistoryRow> rows;
            ASSERT_TRUE(db.readAll(&rows));
            EXPECT_EQ(rows.size(), 3);
            // No waiting: the write lock must be free right now.
            const CliResult write =
                sqliteCli(dbPath, QStringLiteral(".timeout 0\nBEGIN EXCLUSIVE;\nUPDATE tblData SET "
                                                 "filedir='/m' WHERE id_data=1;\nCOMMIT;\n"));
            EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
            EXPECT_TRUE(write.err.isEmpty()) << write.err.toStdString();
        }
        ASSERT_TRUE(db.open(dbPath)) << db.lastError().toStdString();
        EXPECT_TRUE(db.hasFilename(QStringLiteral("Rec 3.mp3")));
    }
    qInstallMessageHandler(previous);
    sink = nullptr;
    for (const QString& w : warnings) {
        EXPECT_FALSE(w.contains(QStringLiteral("still in use"))) << w.toStdString();
    }
}

}  // namespace
