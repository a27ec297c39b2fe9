// The command line drives the running copy (vospa-recorder --record, --pause, --stop) as its
// buttons do, through the single-instance socket; only the user's own processes, and only the
// known commands, get through.

#include "CommandLineFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

using commandline::Outcome;
using commandline::RunningCopyCommands;

TEST_F(RunningCopyCommands, WithoutARunningCopyPauseAndStopSayNotRunning) {
    for (const char* option : {"--pause", "--stop"}) {
        const Outcome r = run({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_EQ(r.output.trimmed(), QStringLiteral("vospa-recorder: not running")) << option;
    }
    const Outcome both = run({QStringLiteral("--pause"), QStringLiteral("--stop")});
    EXPECT_EQ(both.exitCode, 2);
    const Outcome help = run({QStringLiteral("--help")});
    for (const char* option : {"--record", "--pause", "--stop"})
        EXPECT_TRUE(help.output.contains(QString::fromLatin1(option))) << option;
}

// With no input to record from (no sound server here), Start, Pause and Stop are disabled: each
// command says why in one line and changes nothing.
TEST_F(RunningCopyCommands, ACommandWhoseButtonIsDisabledSaysWhyAndFails) {
    startCopy();
    struct Case {
        const char* option;
        const char* why;
    };
    for (const Case c : {Case{"--pause", "vospa-recorder: no recording is running"},
                         Case{"--stop", "vospa-recorder: no recording is running"}}) {
        const Outcome r = run({QString::fromLatin1(c.option)});
        EXPECT_EQ(r.exitCode, 1) << c.option;
        EXPECT_EQ(r.output.trimmed(), QString::fromLatin1(c.why)) << c.option;
    }
    EXPECT_EQ(m_copy.state(), QProcess::Running);
}

TEST_F(RunningCopyCommands, TheSocketIsInTheUsersRuntimeFolderAndOnlyForTheUser) {
    startCopy();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    const QString socketPath = SingleInstance::serverName(dataFolder);
    EXPECT_EQ(QFileInfo(socketPath).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << st.st_mode;
}

// Requests that are not one known command of a short line are dropped unanswered, and the copy
// goes on serving.
TEST_F(RunningCopyCommands, UnknownAndOverLongRequestsAreDropped) {
    startCopy();
    for (const QByteArray& request : {QByteArrayLiteral("format-disk\n"), QByteArray(4096, 'x'),
                                      QByteArrayLiteral("record; rm -rf ~\n")}) {
        QLocalSocket s;
        s.connectToServer(SingleInstance::serverName(dataFolder));
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(request);
        s.waitForBytesWritten(1000);
        // Dropped: the copy closes the connection without a word.
        EXPECT_TRUE(testenv::waitFor(
            [&] {
                s.waitForReadyRead(50);
                return s.state() == QLocalSocket::UnconnectedState;
            },
            5000));
        EXPECT_TRUE(s.readAll().isEmpty()) << request.left(20).toStdString();
    }
    EXPECT_TRUE(
        testenv::waitFor([&] { return copyLog().count(QStringLiteral("dropped")) >= 3; }, 5000))
        << copyLog().toStdString();
    // Still serving the command line.
    const Outcome r = run({QStringLiteral("--stop")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output.trimmed(), QStringLiteral("vospa-recorder: no recording is running"));
}

// Another user who can reach the socket file (its folder and file opened up here, as a careless
// or hostile set-up might) is still refused: the copy checks who is connecting.
TEST_F(RunningCopyCommands, AnotherUserIsRefusedEvenWhereTheSocketIsReachable) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    startCopy();
    const QByteArray socketPath = QFile::encodeName(SingleInstance::serverName(dataFolder));
    const QByteArray runtime =
        QFile::encodeName(QFileInfo(QString::fromLocal8Bit(socketPath)).absolutePath());
    ASSERT_EQ(::chmod(runtime.constData(), 0777), 0);
    ASSERT_EQ(::chmod(socketPath.constData(), 0777), 0);
    // The private folders above it (the test's own temporary root) let others pass too.
    for (QDir up(QFile::decodeName(runtime));
         up.cdUp() && up.path() != QDir::rootPath() && up.path() != QDir::tempPath();) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(up.path());
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        ASSERT_EQ(::chmod(path.constData(), (st.st_mode & 07777) | 0011), 0);
    }

    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As "nobody": connect, ask to stop, report what came back.
        ::close(pipeFd[0]);
        char result = 'x';
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                const char request[] = "stop\n";
                (void)!::write(fd, request, sizeof request - 1);
                char reply[64];
                const ssize_t n = ::read(fd, reply, sizeof reply);
                result = n > 0 ? 'a' : 'd';  // answered, or dropped
            } else {
                result = 'c';  // could not connect at all
            }
        }
        (void)!::write(pipeFd[1], &result, 1);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    char result = '?';
    ASSERT_EQ(::read(pipeFd[0], &result, 1), 1);
    ::close(pipeFd[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result, 'd') << "c: could not connect (the test's set-up failed), a: answered";
    EXPECT_TRUE(testenv::waitFor(
        [&] { return copyLog().contains(QStringLiteral("from another user")); }, 5000))
        << copyLog().toStdString();
}

}  // namespace
