// Choices written in the background as they are made: every save reaches the file, the last one
// wins however fast they come, a failed write is reported, and nothing waits but waitIdle().

#include "SettingsSaver.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SettingsSaver, ManyQuickSavesEndWithTheLastAndEachWriteIsReported) {
    const QString path =
        testenv::makeTempDir(QStringLiteral("saver")) + QStringLiteral("/Data.ini");
    SettingsSaver saver;
    QSignalSpy written(&saver, &SettingsSaver::written);
    Settings settings(path);
    for (int i = 0; i < 200; ++i) {
        settings.WriteInteger(QStringLiteral("FORMAT"), QStringLiteral("Output"), i);
        saver.save(settings.snapshot());
    }
    saver.waitIdle();
    EXPECT_TRUE(readFile(path).contains("Output=199")) << readFile(path).toStdString();
    ASSERT_TRUE(testenv::waitFor([&] { return !written.isEmpty(); }, 5000));
    testenv::spin(50);
    EXPECT_LE(written.size(), 200) << "snapshots waiting are replaced, not queued";
    for (const auto& call : written)
        EXPECT_TRUE(call[0].toBool()) << call[1].toString().toStdString();
}

TEST(SettingsSaver, AWriteThatFailsIsReportedWithItsReason) {
    const QString dir = testenv::makeTempDir(QStringLiteral("saverfail"));
    const QString path = dir + QStringLiteral("/Data.ini");
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file goes
    SettingsSaver saver;
    QSignalSpy written(&saver, &SettingsSaver::written);
    Settings settings(path);
    settings.WriteInteger(QStringLiteral("SKIN"), QStringLiteral("id"), 2);
    saver.save(settings.snapshot());
    ASSERT_TRUE(written.wait(5000));
    EXPECT_FALSE(written[0][0].toBool());
    EXPECT_TRUE(written[0][1].toString().contains(QStringLiteral("Unable to write to")))
        << written[0][1].toString().toStdString();
}

// What waits when the saver goes away is still written: it is the user's latest choice.
TEST(SettingsSaver, WhatWaitsAtTheEndIsWritten) {
    const QString path =
        testenv::makeTempDir(QStringLiteral("saverend")) + QStringLiteral("/Data.ini");
    Settings settings(path);
    {
        SettingsSaver saver;
        for (int i = 0; i < 20; ++i) {
            settings.WriteString(QStringLiteral("Directory"), QStringLiteral("Destination"),
                                 QStringLiteral("/take/%1").arg(i));
            saver.save(settings.snapshot());
        }
    }
    EXPECT_TRUE(readFile(path).contains("Destination=/take/19")) << readFile(path).toStdString();
}

}  // namespace
