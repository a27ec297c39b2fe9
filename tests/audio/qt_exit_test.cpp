// A process that captured through Qt Multimedia ends cleanly, however soon after the capture.

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QProcess>

TEST(QtAudioExit, EndsCleanlyRightAfterACapture) {
    VOSPA_REQUIRE_SOUND_SERVER();
    // The fault is a race at exit, lost or won per run: one run in fifteen or so aborted before.
    constexpr int kRuns = 40;
    int clean = 0;
    for (int i = 0; i < kRuns; ++i) {
        QProcess child;
        child.start(QStringLiteral(QT_EXIT_CHILD_PATH), {});
        ASSERT_TRUE(child.waitForFinished(30000)) << "run " << i << " did not end";
        const QByteArray err = child.readAllStandardError();
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "run " << i << " crashed: " << err.toStdString();
        ASSERT_EQ(child.exitCode(), 0) << "run " << i << ": " << err.toStdString();
        EXPECT_FALSE(err.contains("Assertion")) << err.toStdString();
        ++clean;
    }
    EXPECT_EQ(clean, kRuns);
}
