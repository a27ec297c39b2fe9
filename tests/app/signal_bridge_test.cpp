// The bridge from termination signals to the event loop: each signal arrives as a Qt signal, the
// handler never blocks nor disturbs errno, and its sockets stay out of the programs we start.

#include "SignalBridge.h"
#include "TestEnv.h"

#include <QDir>
#include <QList>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The sockets open in this process: descriptor -> "socket:[inode]".
std::map<int, QByteArray> openSockets() {
    std::map<int, QByteArray> sockets;
    const QStringList entries =
        QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        char target[256];
        const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + entry.toLatin1();
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n > 0 && QByteArray(target, int(n)).startsWith("socket:"))
            sockets.emplace(entry.toInt(), QByteArray(target, int(n)));
    }
    return sockets;
}

// The sockets a bridge opens, found by what appeared while it was made.
struct Bridged {
    std::map<int, QByteArray> sockets;
    std::unique_ptr<SignalBridge> bridge;
};

Bridged makeBridge() {
    Bridged b;
    const auto before = openSockets();
    b.bridge = std::make_unique<SignalBridge>();
    for (const auto& [fd, name] : openSockets())
        if (!before.count(fd)) b.sockets.emplace(fd, name);
    return b;
}

TEST(SignalBridge, BothEndsOfItsSocketAreNonBlockingAndCloseOnExec) {
    const Bridged b = makeBridge();
    ASSERT_TRUE(b.bridge->isInstalled());
    ASSERT_EQ(b.sockets.size(), 2u);
    for (const auto& [fd, name] : b.sockets) {
        const bool closeOnExec = ::fcntl(fd, F_GETFD) & FD_CLOEXEC;
        const bool nonBlocking = ::fcntl(fd, F_GETFL) & O_NONBLOCK;
        EXPECT_TRUE(closeOnExec) << "descriptor " << fd << " lacks FD_CLOEXEC";
        EXPECT_TRUE(nonBlocking) << "descriptor " << fd << " lacks O_NONBLOCK";
    }
}

TEST(SignalBridge, AProgramItStartsDoesNotInheritItsSockets) {
    const Bridged b = makeBridge();
    ASSERT_TRUE(b.bridge->isInstalled());
    ASSERT_EQ(b.sockets.size(), 2u);
    QProcess child;
    child.start(QStringLiteral("ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")});
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QByteArray listing = child.readAllStandardOutput();
    ASSERT_TRUE(listing.contains("/dev/") || listing.contains("pipe:")) << "no listing";
    for (const auto& [fd, name] : b.sockets)
        EXPECT_FALSE(listing.contains(name)) << name.toStdString() << " leaked:\n"
                                             << listing.toStdString();
}

class EachSignal : public ::testing::TestWithParam<int> {};

TEST_P(EachSignal, ArrivesOnTheEventLoopWithItsNumber) {
    const Bridged b = makeBridge();
    ASSERT_TRUE(b.bridge->isInstalled());
    QList<int> received;
    QObject::connect(b.bridge.get(), &SignalBridge::terminationRequested,
                     [&](int sig) { received << sig; });
    ::raise(GetParam());
    ASSERT_TRUE(testenv::waitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received.constFirst(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Termination, EachSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Ends the test process with a message if the code under test hangs.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds) {
        struct sigaction sa {};
        sa.sa_handler = [](int) {
            static const char message[] = "watchdog: the signal handler blocked\n";
            [[maybe_unused]] const auto n = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(1);
        };
        sigemptyset(&sa.sa_mask);
        sigaction(SIGALRM, &sa, &m_old);
        ::alarm(seconds);
    }
    ~Watchdog() {
        ::alarm(0);
        sigaction(SIGALRM, &m_old, nullptr);
    }

private:
    struct sigaction m_old {};
};

TEST(SignalBridge, ItsHandlerKeepsErrnoAndNeverBlocksEvenWhenSignalsPileUp) {
    const Bridged b = makeBridge();
    ASSERT_TRUE(b.bridge->isInstalled());
    QList<int> received;
    QObject::connect(b.bridge.get(), &SignalBridge::terminationRequested,
                     [&](int sig) { received << sig; });
    {
        // Far more signals than the socket holds while the event loop is not reading: once it
        // is full, the handler's write fails, and that failure must not reach the code the
        // signal interrupted.
        const Watchdog watchdog(30);
        for (int i = 0; i < 20000; ++i) {
            errno = EDOM;
            ::raise(SIGTERM);
            ASSERT_EQ(errno, EDOM) << "errno changed by signal " << i;
        }
    }
    ASSERT_TRUE(testenv::waitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received.constFirst(), SIGTERM);
    // Reading emptied the socket: a later signal gets through.
    received.clear();
    ::raise(SIGHUP);
    ASSERT_TRUE(testenv::waitFor([&] { return received.contains(SIGHUP); }, 5000));
}

}  // namespace
