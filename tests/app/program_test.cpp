// The real program as a child process: one running copy per user (a second launch shows the
// first window and ends; a lock or socket left by a killed copy is taken over), a data folder
// that cannot be made, and a log-out while a box is open.

#include "SingleInstance.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class Instance : public ::testing::Test {
protected:
    QString dataFolder = defaultDataFolder();

    // Starts the real program offscreen with its decisions logged; `extra` adds to or overrides
    // the environment.
    static void start(QProcess& p, const QList<QPair<QString, QString>>& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("vospa.app.debug=true\nvospa.app.info=true"));
        for (const auto& [name, value] : extra) env.insert(name, value);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VOSPA_PROGRAM), {});
        ASSERT_TRUE(p.waitForStarted());
    }

    // True once the running copy answers on its socket.
    bool listening() {
        return testenv::waitFor(
            [&] {
                QLocalSocket s;
                s.connectToServer(SingleInstance::serverName(dataFolder));
                return s.waitForConnected(100);
            },
            15000);
    }

    static void endGently(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
        }
    }
};

TEST_F(Instance, ASecondLaunchBringsTheFirstWindowForwardAndEndsWithSuccess) {
    QProcess first;
    start(first);
    ASSERT_TRUE(listening()) << first.readAll().toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy keeps running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("already running"));

    EXPECT_TRUE(testenv::waitFor(
        [&] {
            first.waitForReadyRead(50);
            return first.peek(1 << 20).contains("showing the window");
        },
        5000))
        << first.peek(1 << 20).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    endGently(first);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(Instance, ALockAndSocketLeftByAKilledCopyAreTakenOver) {
    QProcess crashed;
    start(crashed);
    ASSERT_TRUE(listening());
    crashed.kill();  // SIGKILL: the lock file and the socket file stay behind
    crashed.waitForFinished();
    ASSERT_TRUE(QFile::exists(dataFolder + QStringLiteral("/instance.lock")));

    QProcess next;
    start(next);
    ASSERT_TRUE(listening()) << next.readAll().toStdString();
    testenv::spin(500);
    EXPECT_EQ(next.state(), QProcess::Running) << next.readAll().toStdString();
    endGently(next);
    EXPECT_EQ(next.exitCode(), 0);
}

// Waits until the program has shown a box (its log says so) and the box's loop runs.
bool boxShown(QProcess& p, const QByteArray& text) {
    return testenv::waitFor(
        [&] {
            p.waitForReadyRead(50);
            return p.peek(1 << 20).contains(text);
        },
        15000);
}

TEST_F(Instance, ADataFolderThatCannotBeMadeEndsTheProgramAfterItsBox) {
    // The data folder would be below a regular file.
    const QString root = testenv::makeTempDir(QStringLiteral("blocked"));
    QFile blocker(root + QStringLiteral("/share"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess p;
    start(p, {{QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/share")}});
    ASSERT_TRUE(boxShown(p, "Failed to create settings folder")) << p.peek(1 << 20).toStdString();
    EXPECT_EQ(p.state(), QProcess::Running) << "the box waits for the user";
    // The user answers the box (here: the session ends, which answers it as OK would).
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000)) << "still running after its box was answered";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
}

TEST_F(Instance, ALogOutWhileABoxIsOpenClosesTheBoxAndTheWindowTheNormalWay) {
    // A history file that is not a database: the program says so in a box at start-up.
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    QFile db(dataFolder + QStringLiteral("/records.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write(QByteArray(4096, 'x'));
    db.close();
    QProcess p;
    start(p);
    ASSERT_TRUE(boxShown(p, "history database")) << p.peek(1 << 20).toStdString();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000)) << p.readAll().toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(dataFolder + QStringLiteral("/Data.ini")))
        << "the window closed the normal way, settings written";
}

}  // namespace
