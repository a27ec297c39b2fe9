// The real program as a child process: one running copy per user (a second launch shows the
// first window and ends; a lock or socket left by a killed copy is taken over; a first copy that
// cannot listen keeps trying, and meanwhile a second launch fails and says why), a data folder
// that cannot be made, and a log-out while a box is open.

#include "SingleInstance.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <string>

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

// Waits until the program has printed `text` (a box it shows, a decision it logs).
bool printed(QProcess& p, const QByteArray& text) {
    return testenv::waitFor(
        [&] {
            p.waitForReadyRead(50);
            return p.peek(1 << 20).contains(text);
        },
        15000);
}

// What keeps a first copy from listening on its socket, until it is undone.
enum class Blocker {
    DirectoryInTheSocketsPlace,  // a name it cannot remove
    SocketFolderReadOnly,        // a folder it cannot write
};

const char* blockerName(Blocker b) {
    return b == Blocker::DirectoryInTheSocketsPlace ? "DirectoryInTheSocketsPlace"
                                                    : "SocketFolderReadOnly";
}
void PrintTo(Blocker b, std::ostream* os) {
    *os << blockerName(b);
}

// Makes a folder read-only even for root (who ignores permission bits) through the immutable
// flag, or clears that. False when the file system or the process's rights do not allow it.
bool setImmutable(const QString& folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class UnreachableInstance : public Instance, public ::testing::WithParamInterface<Blocker> {
protected:
    // The sockets go to a private runtime folder that this test can block and free; the test
    // and the copies it starts all find it through XDG_RUNTIME_DIR.
    QString socketFolder = testenv::makeTempDir(QStringLiteral("sockets"));
    QString socketPath;  // where the program's socket would be, filled in by SetUp
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    bool blocked = false;

    void SetUp() override {
        QFile::setPermissions(socketFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(socketFolder));
        QLocalServer probe;
        ASSERT_TRUE(probe.listen(SingleInstance::serverName(dataFolder)))
            << probe.errorString().toStdString();
        socketPath = probe.fullServerName();
        probe.close();
        ASSERT_TRUE(socketPath.startsWith(QDir(socketFolder).canonicalPath()))
            << socketPath.toStdString();
    }

    void TearDown() override {
        unblock();
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // False when this system cannot block that way.
    bool block() {
        switch (GetParam()) {
            case Blocker::DirectoryInTheSocketsPlace:
                blocked = QDir().mkdir(socketPath);
                break;
            case Blocker::SocketFolderReadOnly:
                blocked = ::geteuid() == 0 ? setImmutable(socketFolder, true)
                                           : QFile::setPermissions(
                                                 socketFolder, QFile::ReadOwner | QFile::ExeOwner);
                break;
        }
        return blocked;
    }

    void unblock() {
        if (!blocked) return;
        switch (GetParam()) {
            case Blocker::DirectoryInTheSocketsPlace:
                blocked = !QDir().rmdir(socketPath);
                break;
            case Blocker::SocketFolderReadOnly:
                blocked =
                    ::geteuid() == 0
                        ? !setImmutable(socketFolder, false)
                        : !QFile::setPermissions(
                              socketFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                break;
        }
        ASSERT_FALSE(blocked) << "cannot undo the block on " << socketFolder.toStdString();
    }
};

TEST_P(UnreachableInstance, ASecondLaunchFailsAndSaysWhyUntilTheFirstCanListenAgain) {
    if (!block()) GTEST_SKIP() << "cannot block the socket here (needs CAP_LINUX_IMMUTABLE)";
    QProcess first;
    start(first);
    ASSERT_TRUE(printed(first, "cannot listen for a second copy"))
        << first.peek(1 << 20).toStdString();

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second copy keeps running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1) << "nothing came to the front: not a success";
    // Exactly one line for the user, and it says what failed and why.
    const QByteArray said = second.readAll();
    QByteArrayList userLines;
    for (const QByteArray& line : said.split('\n'))
        if (line.startsWith("vospa-recorder:")) userLines << line;
    ASSERT_EQ(userLines.size(), 1) << said.toStdString();
    EXPECT_TRUE(userLines.constFirst().startsWith(
        "vospa-recorder: already running, but the running copy does not answer ("))
        << said.toStdString();
    EXPECT_TRUE(userLines.constFirst().endsWith(")")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first copy kept trying: once the way is free, a later launch reaches it.
    unblock();
    ASSERT_TRUE(listening()) << first.peek(1 << 20).toStdString();
    QProcess third;
    start(third);
    ASSERT_TRUE(third.waitForFinished(15000)) << "the third copy keeps running";
    EXPECT_EQ(third.exitCode(), 0) << third.peek(1 << 20).toStdString();
    EXPECT_TRUE(printed(first, "showing the window")) << first.peek(1 << 20).toStdString();
    EXPECT_EQ(first.peek(1 << 20).count("cannot listen for a second copy"), 1)
        << "the retries are quiet";
    endGently(first);
    EXPECT_EQ(first.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Blocked, UnreachableInstance,
                         ::testing::Values(Blocker::DirectoryInTheSocketsPlace,
                                           Blocker::SocketFolderReadOnly),
                         [](const auto& info) { return std::string(blockerName(info.param)); });

TEST_F(Instance, ADataFolderThatCannotBeMadeEndsTheProgramAfterItsBox) {
    // The data folder would be below a regular file.
    const QString root = testenv::makeTempDir(QStringLiteral("blocked"));
    QFile blocker(root + QStringLiteral("/share"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess p;
    start(p, {{QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/share")}});
    ASSERT_TRUE(printed(p, "Failed to create settings folder")) << p.peek(1 << 20).toStdString();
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
    ASSERT_TRUE(printed(p, "history database")) << p.peek(1 << 20).toStdString();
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
