// The input list and the engine's refusals of bad indexes and sources.

#include "QtAudioEngine.h"
#include "engine_test_util.h"

#include <QFileInfo>

using namespace enginetest;

TEST(EngineDevices, ListsTheTestInputsByName) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const int count = engine->EnumerateInputs();
    ASSERT_GE(count, 1);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        InputDeviceInfo info;
        ASSERT_TRUE(engine->GetInputInfo(i, &info)) << engine->lastError().toStdString();
        EXPECT_FALSE(info.deviceName.isEmpty()) << "index " << i;
        names << info.deviceName;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("ToneMic"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("SpeakersMonitor")))
        << names.join(", ").toStdString();
    // Asked afresh: a second count agrees while nothing changes.
    EXPECT_EQ(engine->EnumerateInputs(), count);
}

TEST(EngineDevices, OutOfRangeIndexesFailWithAReason) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const int count = engine->EnumerateInputs();
    for (int index : {-1, count, count + 5}) {
        SCOPED_TRACE(index);
        InputDeviceInfo info;
        info.deviceName = QStringLiteral("untouched");
        EXPECT_FALSE(engine->GetInputInfo(index, &info));
        EXPECT_FALSE(engine->lastError().isEmpty());
        EXPECT_EQ(info.deviceName, QStringLiteral("untouched"));
        EXPECT_FALSE(engine->SelectInput(index));
        EXPECT_FALSE(engine->lastError().isEmpty());
        // A failed selection never records from some other device.
        EXPECT_FALSE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect));
    }
    EXPECT_TRUE(engine->SelectInput(0)) << engine->lastError().toStdString();
    EXPECT_TRUE(engine->lastError().isEmpty());
}

TEST(EngineDevices, UnknownSourcesAndFormatsAreRefused) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    ASSERT_TRUE(engine->SelectInput(0));
    EXPECT_FALSE(
        engine->OpenSource(QStringLiteral("http://example.invalid/x"), libZPlay::sfAutodetect));
    EXPECT_FALSE(engine->lastError().isEmpty());
    ASSERT_TRUE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect))
        << engine->lastError().toStdString();

    const QString dir = testenv::makeTempDir(QStringLiteral("devices"));
    const QString path = dir + QStringLiteral("/x.bin");
    EXPECT_FALSE(engine->SetOutputFile(path, libZPlay::sfAutodetect, 0));
    EXPECT_FALSE(engine->SetOutputFile(path, static_cast<libZPlay::TStreamFormat>(7), 0));
    EXPECT_FALSE(engine->lastError().isEmpty());
    // Without an output file there is nothing to record into.
    EXPECT_FALSE(engine->Play());
    EXPECT_FALSE(engine->lastError().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(EngineDevices, IdleOperationsAreHarmless) {
    auto engine = CreateEngine();
    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Stop());
    EXPECT_TRUE(engine->Close());
    EXPECT_FALSE(engine->Play());
    EXPECT_FALSE(engine->Pause());
    EXPECT_FALSE(engine->Resume());
    EXPECT_EQ(engine->peakLevel(0), 0.0f);
    EXPECT_EQ(engine->peakLevel(5), 0.0f);
}
