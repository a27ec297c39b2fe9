/*
 * Runs the real program as a child process for the command-line tests, either to its end with
 * run() or as a long-lived copy with startCopy(). Both runs use the offscreen platform and app
 * debug logging, with the output and error channels merged into one stream. TearDown() ends a copy
 * that is still running.
 */
#pragma once

// The real program as a child process, and its command line: shared by the command-line tests.

#include "SingleInstance.h"
#include "TestEnv.h"

#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

namespace commandline {

struct Outcome {
    int exitCode = -1;
    QString output;
};

class RunningCopyCommands : public ::testing::Test {
protected:
    // The folder whose single-instance server name startCopy() waits for.
    QString dataFolder = defaultDataFolder();

    static QProcessEnvironment environment() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vospa.app.debug=true"));
        return env;
    }

    // The program with `args`, to its end.
    static Outcome run(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VOSPA_PROGRAM), args);
        EXPECT_TRUE(p.waitForFinished(20000)) << "still running: " << args.join(' ').toStdString();
        // A crash reports -1 rather than whatever exit code QProcess last held.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAll())};
    }

    // The running copy, until the test ends.
    void startCopy(const QStringList& args = {}) {
        m_copy.setProcessEnvironment(environment());
        m_copy.setProcessChannelMode(QProcess::MergedChannels);
        m_copy.start(QStringLiteral(VOSPA_PROGRAM), args);
        ASSERT_TRUE(m_copy.waitForStarted());
        // A started process is not yet ready: the copy counts as up only once its single-instance
        // local server accepts a connection. If that never happens, the failure message carries
        // the copy's output so far.
        ASSERT_TRUE(testenv::waitFor(
            [&] {
                QLocalSocket s;
                s.connectToServer(SingleInstance::serverName(dataFolder));
                return s.waitForConnected(100);
            },
            15000))
            << m_copy.readAll().toStdString();
    }

    // The copy's log so far.
    QString copyLog() {
        // readAll() drains the process buffer, so the output is kept in m_log and the whole log
        // comes back on every call.
        m_log += QString::fromLocal8Bit(m_copy.readAll());
        return m_log;
    }

    void TearDown() override {
        if (m_copy.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_copy.processId()), SIGTERM);
        if (!m_copy.waitForFinished(15000)) m_copy.kill();
    }

    QProcess m_copy;
    QString m_log;
};

}  // namespace commandline
