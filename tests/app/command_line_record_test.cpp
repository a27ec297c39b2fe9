// The command line records through the running copy on the test sound server: --record starts a
// take as the Start button does (and starts the program first when none runs), --pause pauses and
// resumes, --stop saves it; each returns once the copy has acted.

#include "CommandLineFixture.h"

#include <QDir>

namespace {

using commandline::Outcome;
using commandline::RunningCopyCommands;

QStringList takes() {
    return QDir(QDir::homePath() + QStringLiteral("/Music"))
        .entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
}

TEST_F(RunningCopyCommands, RecordPauseAndStopDriveTheRunningCopy) {
    VOSPA_REQUIRE_SOUND_SERVER();
    startCopy();
    // The copy finds its input in the background: --record is refused until it has.
    Outcome started;
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            started = run({QStringLiteral("--record")});
            return started.exitCode == 0;
        },
        15000))
        << started.output.toStdString();
    EXPECT_TRUE(started.output.isEmpty()) << started.output.toStdString();
    ASSERT_TRUE(testenv::waitFor([&] { return !takes().isEmpty(); }, 5000));

    const Outcome again = run({QStringLiteral("--record")});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output.trimmed(),
              QStringLiteral("vospa-recorder: a recording is already running"));
    EXPECT_EQ(run({QStringLiteral("--pause")}).exitCode, 0);
    EXPECT_EQ(run({QStringLiteral("--pause")}).exitCode, 0);
    testenv::spin(1500);
    const Outcome stopped = run({QStringLiteral("--stop")});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    const Outcome stopAgain = run({QStringLiteral("--stop")});
    EXPECT_EQ(stopAgain.exitCode, 1);
    EXPECT_EQ(stopAgain.output.trimmed(),
              QStringLiteral("vospa-recorder: no recording is running"));
    EXPECT_TRUE(testenv::waitFor(
        [&] { return copyLog().contains(QStringLiteral("command from the command line")); }, 1000));
    EXPECT_EQ(takes().size(), 1);
    EXPECT_EQ(m_copy.state(), QProcess::Running);
}

TEST_F(RunningCopyCommands, RecordWithNoCopyRunningStartsTheProgramAndATake) {
    VOSPA_REQUIRE_SOUND_SERVER();
    startCopy({QStringLiteral("--record")});
    ASSERT_TRUE(testenv::waitFor([&] { return !takes().isEmpty(); }, 20000))
        << copyLog().toStdString();
    testenv::spin(1000);
    const Outcome stopped = run({QStringLiteral("--stop")});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output.toStdString();
    EXPECT_EQ(m_copy.state(), QProcess::Running) << "the program stays open, as after Stop";
}

}  // namespace
