// Measures the history database on a 10,000-row records.db against the bare sqlite3 command
// line doing the same work on a copy of the same file:
//   (a) open + read all rows + the window's own rebuild of the "Recent Records" gallery
//       (fillRecentGallery on a GalleryGroup), against `sqlite3 copy.db "SELECT * FROM tblData
//       ORDER BY date_created"`;
//   (b) the pruning pass removing the 5,000 rows whose files are gone, against `sqlite3` running
//       the same 5,000 deletes by id inside one BEGIN/COMMIT.
//
// Usage: history_bench [--rows N] [--runs R] [--keep]
// Prints figures only; it asserts nothing about speed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include "RecentGallery.h"
#include "widgets/Gallery.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HistoryDb.h"

// The process environment, passed unchanged to each sqlite3 child.
extern char** environ;

namespace {

// This is the CPU time of the whole process, covering all its threads. The sqlite3 figures instead
// come from each child's own rusage.
double cpuNowMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double tvMs(const timeval& tv) {
    return tv.tv_sec * 1e3 + tv.tv_usec / 1e3;
}

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// Takes its argument by value so the caller's samples stay in run order. An even count averages
// the middle two values, so {4,1,3,2} gives 2.5; an empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Stats {
    std::vector<double> wall, cpu;
    // Collects one wall and one CPU figure for each counted run, and reports their medians.
    void add(const Sample& s) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    double wallMed() const { return median(wall); }
    double cpuMed() const { return median(cpu); }
};

// Runs a child with stdin/stdout redirected and returns its wall time and its own CPU time
// (user + system, from wait4), so the figure is the child's alone.
bool runChild(const std::vector<std::string>& args, const QString& stdinPath,
              const QString& stdoutPath, Sample* out) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const QByteArray in = QFile::encodeName(stdinPath);
    const QByteArray outp = QFile::encodeName(stdoutPath);
    // The child's stdout is opened without O_CREAT, so the target file must already exist; here it
    // is always /dev/null.
    posix_spawn_file_actions_addopen(&fa, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outp.constData(), O_WRONLY | O_TRUNC, 0);
    std::vector<char*> argv;
    // The argv pointers point into the strings in args, which outlive the spawn call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    QElapsedTimer wall;
    // The wall clock starts before the spawn, so the figure includes starting the sqlite3 process.
    wall.start();
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH.
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    rusage ru{};
    // wait4 fills ru with the resource use of this child alone.
    if (wait4(pid, &status, 0, &ru) != pid) return false;
    out->wallMs = wall.nsecsElapsed() / 1e6;
    out->cpuMs = tvMs(ru.ru_utime) + tvMs(ru.ru_stime);
    // A nonzero exit or a signal counts as failure, even though the times have already been
    // stored.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// QFile::copy does not overwrite an existing file, hence the remove first.
bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

struct Setup {
    QString master;     // the 10,000-row history
    QString deleteSql;  // BEGIN; DELETE ... ; COMMIT; for the rows whose files are missing
    int missing = 0;
};

bool buildHistory(const QString& work, int rowCount, Setup* setup) {
    const QString recDir = work + QStringLiteral("/rec");
    QDir().mkpath(recDir);
    setup->master = work + QStringLiteral("/master.db");
    {
        HistoryDb db;  // the table exactly as the program makes it
        if (!db.open(setup->master)) {
            std::fprintf(stderr, "open master: %s\n", qPrintable(db.lastError()));
            return false;
        }
    }
    const QString conn = QStringLiteral("bench_setup");
    bool ok = true;
    {
        // The named connection can be removed only after this block has destroyed db and q, which
        // is why removeDatabase comes after the closing brace.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(setup->master);
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        // Unlike the program's insert, this statement sets date_created explicitly, so the rows
        // spread over time instead of sharing the insert moment.
        ok = ok && q.prepare(QStringLiteral("INSERT INTO tblData(filename,filedir,filepath,"
                                            "date_created) VALUES(:fil,:dir,:path,:date);"));
        // A recording every 37 s from a morning in 2024, in insert order like a real history.
        const QDateTime base(QDate(2024, 1, 8), QTime(8, 0), QTimeZone::utc());
        QFile script(work + QStringLiteral("/prune.sql"));
        ok = ok && script.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream sql(&script);
        sql << "BEGIN;\n";
        // The loop stops at the first failed insert or file creation.
        for (int i = 1; ok && i <= rowCount; ++i) {
            // The number is zero-padded to five digits, so i = 7 gives "Rec 00007.mp3".
            const QString name = QStringLiteral("Rec %1.mp3").arg(i, 5, 10, QLatin1Char('0'));
            const QString path = recDir + QLatin1Char('/') + name;
            // The same splitter that the program's addRecord uses, so the stored columns match a
            // real history.
            const RecordPathParts parts = splitRecordPath(path);
            q.bindValue(QStringLiteral(":fil"), parts.fil);
            q.bindValue(QStringLiteral(":dir"), parts.dir);
            q.bindValue(QStringLiteral(":path"), parts.path);
            // Row i is dated 37·i seconds after the base. For example, i = 100 gives 3700 s, which
            // is 09:01:40.
            q.bindValue(QStringLiteral(":date"),
                        base.addSecs(37LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            ok = q.exec();
            if (!ok) std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            // Every second recording is still on disk; the others have gone.
            if (i % 2 == 0) {
                QFile f(path);
                ok = ok && f.open(QIODevice::WriteOnly);
            } else {
                // On the freshly created table, the i-th insert receives id i, so the script names
                // exactly the odd rows.
                sql << "DELETE FROM tblData WHERE id_data=" << i << ";\n";
                ++setup->missing;
            }
        }
        sql << "COMMIT;\n";
        sql.flush();
        setup->deleteSql = script.fileName();
        // The inserts are committed only if every earlier step succeeded.
        ok = ok && db.commit();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

void printRow(const char* what, const Stats& ours, const Stats& cli, double goal) {
    // The goal is judged on the wall ratio only. For example, 50 ms against 12.5 ms gives 4.00x,
    // which meets a goal of 5.
    const double ratio = ours.wallMed() / cli.wallMed();
    const double cpuRatio = ours.cpuMed() / cli.cpuMed();
    std::printf("%-34s %9.1f %9.1f %9.1f %9.1f %7.2fx %7.2fx   <= %.0fx  %s\n", what,
                ours.wallMed(), ours.cpuMed(), cli.wallMed(), cli.cpuMed(), ratio, cpuRatio, goal,
                ratio <= goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform, unless the caller chose one, lets the widget work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int rowCount = 10000;
    int runs = 5;
    bool keep = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size()) {
            rowCount = args[++i].toInt();
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--keep")) {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: history_bench [--rows N] [--runs R] [--keep]\n");
            return 2;
        }
    }

    QTemporaryDir tmp;
    // With --keep, the database copies and the script stay on disk after exit.
    tmp.setAutoRemove(!keep);
    const QString work = tmp.path();
    Setup setup;
    if (!buildHistory(work, rowCount, &setup)) {
        std::fprintf(stderr, "could not build the test history in %s\n", qPrintable(work));
        return 1;
    }

    GalleryGroup group;
    group.setImageTag(11);
    group.resize(520, 640);
    // Showing the group means the rebuild and the later layout act on a visible widget, as in the
    // window.
    group.show();
    const QString devNull = QStringLiteral("/dev/null");

    Stats rebuild, rebuildCli, openOnly, readOnly, itemsOnly, layout, prune, pruneCli;
    bool ok = true;
    // Run 0 warms the page cache and the widget; it is not counted.
    for (int run = 0; run <= runs && ok; ++run) {
        const QString ourCopy = work + QStringLiteral("/ours.db");
        const QString cliCopy = work + QStringLiteral("/cli.db");
        // Every pass starts from fresh copies of the master, so each prune finds all the missing
        // rows again.
        ok = copyFile(setup.master, ourCopy) && copyFile(setup.master, cliCopy);

        // (a) ours: open + readAll + rebuild.
        Sample s, sOpen, sRead, sItems, sLayout;
        {
            QElapsedTimer t;
            t.start();
            // One timer and one CPU start time are shared by all parts; the checkpoints split them
            // into open, readAll and the item rebuild.
            const double c0 = cpuNowMs();
            HistoryDb db;
            ok = ok && db.open(ourCopy);
            const qint64 tOpen = t.nsecsElapsed();
            const double cOpen = cpuNowMs();
            QList<HistoryRow> rows;
            ok = ok && db.readAll(&rows);
            const qint64 tRead = t.nsecsElapsed();
            const double cRead = cpuNowMs();
            fillRecentGallery(&group, rows);
            s = {t.nsecsElapsed() / 1e6, cpuNowMs() - c0};
            sOpen = {tOpen / 1e6, cOpen - c0};
            sRead = {(tRead - tOpen) / 1e6, cRead - cOpen};
            // The list-item part is the remainder of the total after the read checkpoint.
            sItems = {s.wallMs - tRead / 1e6, cpuNowMs() - cRead};
            // A rebuild that loses rows counts as a failed run, not as a fast one.
            ok = ok && rows.size() == rowCount && group.itemCount() == rowCount;
            if (!ok) std::fprintf(stderr, "rebuild failed: %s\n", qPrintable(db.lastError()));

            // Not part of the goal: the view's first layout and paint after the rebuild.
            QElapsedTimer tl;
            tl.start();
            const double cl = cpuNowMs();
            // Handling pending events and then forcing a repaint makes the layout and paint happen
            // inside the timed span.
            QCoreApplication::processEvents();
            group.list()->viewport()->repaint();
            sLayout = {tl.nsecsElapsed() / 1e6, cpuNowMs() - cl};
        }
        // (a) sqlite3: the bare select, output thrown away.
        Sample c;
        // sqlite3 receives the select as an argument. Its output goes to /dev/null, so only the
        // query and the printing are measured.
        ok = ok && runChild({"sqlite3", QFile::encodeName(cliCopy).toStdString(),
                             "SELECT * FROM tblData ORDER BY date_created"},
                            devNull, devNull, &c);

        // (b) ours: the pruning pass on the freshly opened copy.
        Sample p;
        {
            // A new HistoryDb on the copy; the one above closed at the end of its block. Its
            // open() is outside the timed span.
            HistoryDb db;
            ok = ok && db.open(ourCopy);
            QElapsedTimer t;
            t.start();
            const double c0 = cpuNowMs();
            // No file check override is set here, so every row's file is looked up on disk.
            const int removed = db.pruneMissing();
            p = {t.nsecsElapsed() / 1e6, cpuNowMs() - c0};
            // Any count other than the number of missing files fails the run, whether from an
            // error (-1) or wrong rows.
            if (removed != setup.missing) {
                std::fprintf(stderr, "prune removed %d, expected %d: %s\n", removed, setup.missing,
                             qPrintable(db.lastError()));
                ok = false;
            }
        }
        // (b) sqlite3: the same deletes by id in one transaction.
        Sample pc;
        // The BEGIN/DELETE/COMMIT script is fed to sqlite3 on stdin.
        ok = ok && runChild({"sqlite3", QFile::encodeName(cliCopy).toStdString()}, setup.deleteSql,
                            devNull, &pc);
        if (ok) {
            // Rereading the sqlite3 copy confirms its deletes left the same number of rows as
            // ours.
            HistoryDb check;
            QList<HistoryRow> left;
            ok = check.open(cliCopy) && check.readAll(&left) &&
                 left.size() == rowCount - setup.missing;
            if (!ok) std::fprintf(stderr, "sqlite3 deletes left the wrong rows\n");
        }
        if (!ok) {
            std::fprintf(stderr, "run %d failed\n", run);
            break;
        }
        // The warm-up pass has done its checks; only its figures are dropped.
        if (run == 0) continue;
        rebuild.add(s);
        openOnly.add(sOpen);
        readOnly.add(sRead);
        itemsOnly.add(sItems);
        layout.add(sLayout);
        rebuildCli.add(c);
        prune.add(p);
        pruneCli.add(pc);
    }
    if (!ok) return 1;

    std::printf(
        "history_bench: %d rows (%d files present, %d missing), %d runs after one warm-up, "
        "medians in ms\n",
        rowCount, rowCount - setup.missing, setup.missing, runs);
    std::printf("%-34s %9s %9s %9s %9s %8s %8s   %s\n", "", "ours", "ours", "sqlite3", "sqlite3",
                "ratio", "ratio", "goal");
    std::printf("%-34s %9s %9s %9s %9s %8s %8s\n", "", "wall", "cpu", "wall", "cpu", "wall", "cpu");
    printRow("(a) open+readAll+gallery rebuild", rebuild, rebuildCli, 5);
    std::printf("    of which open (check+CREATE)   %9.1f %9.1f\n", openOnly.wallMed(),
                openOnly.cpuMed());
    std::printf("    of which readAll               %9.1f %9.1f\n", readOnly.wallMed(),
                readOnly.cpuMed());
    std::printf("    of which %6d list items       %9.1f %9.1f\n", rowCount, itemsOnly.wallMed(),
                itemsOnly.cpuMed());
    std::printf("    then first layout+paint        %9.1f %9.1f   (not in the goal)\n",
                layout.wallMed(), layout.cpuMed());
    char what[64];
    // The label is cut to fit the 64-byte buffer if the counts are very long.
    std::snprintf(what, sizeof what, "(b) pruneMissing (%d of %d)", setup.missing, rowCount);
    printRow(what, prune, pruneCli, 3);
    // The group's caption is printed as a sign of the gallery's state after the last rebuild.
    std::printf("sqlite3 figures include starting the sqlite3 process; group caption \"%s\"\n",
                qPrintable(group.caption()));
    if (keep) std::printf("files kept in %s\n", qPrintable(work));
    return 0;
}
