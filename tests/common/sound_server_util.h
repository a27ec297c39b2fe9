#pragma once

// The test's own sound server and environment: which server it is, stopping, killing, pausing
// and starting it again the way the test scripts do, and environment variables set for a scope.

#include "TestEnv.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

inline bool onPipeWire() {
    return testenv::pactl({QStringLiteral("info")}).contains(QLatin1String("PipeWire"));
}

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The private server of scripts/sound-server.sh or scripts/pipewire/pw-sound-server.sh, found
// through PULSE_SERVER (unix:<dir>/runtime/pulse/native), stopped and started again the way the
// test script does.
class PrivateServer {
public:
    PrivateServer() : m_pipeWire(onPipeWire()) {
        const QString server = qEnvironmentVariable("PULSE_SERVER");
        const QString suffix = QStringLiteral("/runtime/pulse/native");
        if (server.startsWith(QLatin1String("unix:")) && server.endsWith(suffix))
            m_dir = server.mid(5, server.size() - 5 - suffix.size());
    }
    bool found() const { return !m_dir.isEmpty() && QFile::exists(pidFile()); }
    bool pipeWire() const { return m_pipeWire; }

    // On PipeWire, what PulseAudio clients talk to is pipewire-pulse: that is what restarts.
    bool stop() {
        if (m_pipeWire)
            return run(QStringLiteral(PW_SOUND_SERVER_SCRIPT),
                       {QStringLiteral("stop-pulse"), m_dir});
        QFile f(pidFile());
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QString pid = QString::fromLatin1(f.readAll()).trimmed();
        return run(QStringLiteral(SOUND_SERVER_SCRIPT), {QStringLiteral("stop"), pid});
    }
    bool start() {
        if (m_pipeWire)
            return run(QStringLiteral(PW_SOUND_SERVER_SCRIPT),
                       {QStringLiteral("start-pulse"), m_dir});
        return run(QStringLiteral(SOUND_SERVER_SCRIPT), {QStringLiteral("start"), m_dir});
    }

    // The process PulseAudio clients talk to (pulseaudio, or pipewire-pulse); 0 when none.
    pid_t serverPid() const {
        QFile f(pidFile());
        if (!f.open(QIODevice::ReadOnly)) return 0;
        const QStringList pids =
            QString::fromLatin1(f.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& pid : pids) {
            if (!m_pipeWire) return pid_t(pid.trimmed().toLongLong());
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.trimmed()));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "pipewire-pulse")
                return pid_t(pid.trimmed().toLongLong());
        }
        return 0;
    }
    // Sends the server process a signal (SIGSTOP, SIGCONT).
    bool signal(int sig) const {
        const pid_t pid = serverPid();
        return pid > 0 && ::kill(pid, sig) == 0;
    }
    // Kills the server outright, as a crash would, and waits until it is gone. On PipeWire the
    // rest of what start-pulse started (the tone's client) is stopped too. start() brings it back.
    bool kill() {
        const pid_t pid = serverPid();
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
        // Gone once reaped: a daemon that finds its predecessor's pid still taken, even by a
        // zombie, refuses to start.
        const QDeadlineTimer deadline(5000);
        while (QFile::exists(QStringLiteral("/proc/%1").arg(pid))) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(10);
        }
        return m_pipeWire ? stop() : true;
    }

private:
    QString pidFile() const {
        return m_dir +
               (m_pipeWire ? QStringLiteral("/pulse.pids") : QStringLiteral("/runtime/pulse/pid"));
    }
    bool run(const QString& script, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PULSE_SERVER"));
        p.setProcessEnvironment(env);
        // The daemon outlives the script: keep it off our pipes.
        p.setStandardOutputFile(m_dir + QStringLiteral("/restart.out"));
        p.setStandardErrorFile(m_dir + QStringLiteral("/restart.err"));
        p.start(QStringLiteral("bash"), QStringList{script} + args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    const bool m_pipeWire;
    QString m_dir;
};
