/*
 * Environment helpers for tests: scratch directories, checks for a reachable PulseAudio server,
 * event-pumping waits, a pactl runner, a WAV writer with zeroed size fields, a take-length check
 * and a gdb stack dump of another process. The waits keep the Qt event loop turning, so queued
 * signals and timers in the test process are delivered while they poll.
 */
#include "TestEnv.h"

#include <QFile>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace testenv {

QString makeTempDir(const QString& name) {
    QString root = qEnvironmentVariable("VOSPA_TEST_ROOT");
    if (root.isEmpty()) root = QDir::tempPath();
    const QString path = root + QLatin1Char('/') + name + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QDir().mkpath(path);
    return path;
}

bool soundServerAvailable() {
    // Needs PULSE_SERVER set, `pactl info` succeeding and at least one source listed.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) return false;
    int code = -1;
    pactl({QStringLiteral("info")}, &code);
    if (code != 0) return false;
    // Asked of the server itself, not through Qt Multimedia: a test that records through the
    // PulseAudio backend then never starts Qt's own PulseAudio client.
    const QString sources =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &code);
    return code == 0 && !sources.trimmed().isEmpty();
}

bool audioRequired() {
    return qEnvironmentVariable("VOSPA_REQUIRE_AUDIO") == QLatin1String("1");
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // Checks once more after the deadline, so a condition met during the last sleep still
        // counts as success.
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QString pactl(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    // A 10 s timeout and a crash both report exit code -1, and a timeout also returns empty
    // output.
    if (!p.waitForFinished(10000)) {
        p.kill();
        if (exitCode) *exitCode = -1;
        return {};
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool writeCutOffWav(const QString& path, int frames) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The RIFF and data chunk sizes are written as zero, followed by frames × 4 bytes of 0x10, so
    // the sizes the header declares do not match the data.
    QByteArray header("RIFF\0\0\0\0WAVEfmt ", 16);
    const char fmt[] = {16, 0, 0,    0,          1, 0, 2, 0, 0x44, (char)0xAC,
                        0,  0, 0x10, (char)0xB1, 2, 0, 4, 0, 16,   0};
    header.append(fmt, sizeof fmt);
    header.append("data\0\0\0\0", 8);
    return f.write(header) == header.size() &&
           f.write(QByteArray(qsizetype(frames) * 4, '\x10')) == qsizetype(frames) * 4;
}

::testing::AssertionResult lengthOfRun(double lengthSeconds, double ranSeconds) {
    // Passes when the take is at most kStopSlackSeconds longer and at most kServerLatencySeconds
    // shorter than the time the recording ran.
    if (lengthSeconds > ranSeconds + kStopSlackSeconds)
        return ::testing::AssertionFailure()
               << "the take is " << lengthSeconds << " s long, longer than the " << ranSeconds
               << " s it ran";
    if (lengthSeconds < ranSeconds - kServerLatencySeconds)
        return ::testing::AssertionFailure()
               << "the take is " << lengthSeconds << " s long, more than the server's latency ("
               << kServerLatencySeconds << " s) short of the " << ranSeconds << " s it ran";
    return ::testing::AssertionSuccess();
}

QString stacksOf(qint64 pid) {
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid),
                                      QStringLiteral("-batch"), QStringLiteral("-ex"),
                                      QStringLiteral("thread apply all bt 12")});
    // Attaching gdb can hang, so it gets 30 s before being killed; only the `Thread` headers and
    // `#` frame lines of its output are kept.
    if (!gdb.waitForFinished(30000)) {
        gdb.kill();
        gdb.waitForFinished();
        return QStringLiteral("(gdb did not answer)");
    }
    QStringList kept;
    for (const QString& line : QString::fromLocal8Bit(gdb.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Thread")) || line.startsWith(QLatin1Char('#')))
            kept << line;
    return kept.isEmpty() ? QStringLiteral("(no stacks: is gdb installed?)")
                          : kept.join(QLatin1Char('\n'));
}

}  // namespace testenv
