// The input list and the engine's refusals of bad indexes and sources.

#include "RecorderEngine.h"
#include "engine_test_util.h"

#include <QFileInfo>

using namespace enginetest;

// Every index below the count must give info with a non-empty name, and ToneMic and
// SpeakersMonitor must both be among the names collected.
TEST(EngineDevices, ListsTheTestInputsByName) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    ASSERT_TRUE(waitForInputList(*engine));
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
    ASSERT_TRUE(waitForInputList(*engine));
    const int count = engine->EnumerateInputs();
    // The three indexes are just below the range, the first one past its end, and one well past
    // it; with a count of 3 they are -1, 3 and 8.
    for (int index : {-1, count, count + 5}) {
        SCOPED_TRACE(index);
        InputDeviceInfo info;
        // The sentinel name shows that a refused GetInputInfo leaves the caller's struct exactly
        // as it was passed in.
        info.deviceName = QStringLiteral("untouched");
        EXPECT_FALSE(engine->GetInputInfo(index, &info));
        EXPECT_FALSE(engine->lastError().isEmpty());
        EXPECT_EQ(info.deviceName, QStringLiteral("untouched"));
        // SelectInput must refuse the same indexes and set its own reason, not rely on the one
        // GetInputInfo left.
        EXPECT_FALSE(engine->SelectInput(index));
        EXPECT_FALSE(engine->lastError().isEmpty());
        // A failed selection never records from some other device.
        EXPECT_FALSE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect));
    }
    // After the refusals in the loop, a valid selection must succeed and leave lastError empty
    // rather than carry the last failure over.
    EXPECT_TRUE(engine->SelectInput(0)) << engine->lastError().toStdString();
    EXPECT_TRUE(engine->lastError().isEmpty());
}

TEST(EngineDevices, UnknownSourcesAndFormatsAreRefused) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    ASSERT_TRUE(waitForInputList(*engine));
    ASSERT_TRUE(engine->SelectInput(0));
    // An http source is refused while the wavein string is then accepted for the same selected
    // input, so the refusal rests on the source and not on the device.
    EXPECT_FALSE(
        engine->OpenSource(QStringLiteral("http://example.invalid/x"), libZPlay::sfAutodetect));
    EXPECT_FALSE(engine->lastError().isEmpty());
    ASSERT_TRUE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect))
        << engine->lastError().toStdString();

    const QString dir = testenv::makeTempDir(QStringLiteral("devices"));
    const QString path = dir + QStringLiteral("/x.bin");
    // Autodetect is refused as an output format, and so is the value made by casting 7.
    EXPECT_FALSE(engine->SetOutputFile(path, libZPlay::sfAutodetect, 0));
    EXPECT_FALSE(engine->SetOutputFile(path, static_cast<libZPlay::TStreamFormat>(7), 0));
    EXPECT_FALSE(engine->lastError().isEmpty());
    // Without an output file there is nothing to record into.
    EXPECT_FALSE(engine->Play());
    EXPECT_FALSE(engine->lastError().isEmpty());
    // None of the refused calls may have created the output path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

// No sound server is required here: on a fresh engine Stop and Close succeed even when repeated,
// Play, Pause and Resume fail, and the peak level is zero for index 0 and index 5 alike.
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

// Every listed input has an identity of its own, and asking twice gives the same one.
TEST(EngineDevices, InputsCarryDistinctIdentities) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    ASSERT_TRUE(waitForInputList(*engine));
    const int count = engine->EnumerateInputs();
    // At least two inputs are needed for the distinctness check below to mean anything.
    ASSERT_GE(count, 2);
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        InputDeviceInfo info;
        ASSERT_TRUE(engine->GetInputInfo(i, &info));
        EXPECT_FALSE(info.deviceId.isEmpty()) << info.deviceName.toStdString();
        // A second query of the same index must return the same id, so the id is stable and not
        // made afresh per call.
        InputDeviceInfo again;
        ASSERT_TRUE(engine->GetInputInfo(i, &again));
        EXPECT_EQ(again.deviceId, info.deviceId);
        ids << info.deviceId;
    }
    // If any two inputs shared an id, removing duplicates would leave fewer than count entries.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), count) << ids.join(", ").toStdString();
}

// A chosen input that has gone is refused by name, at OpenSource and at Play, even when another
// input has taken its place in the list meanwhile; nothing is recorded from that other input.
TEST(EngineDevices, ChosenInputThatVanishedIsRefusedByName) {
    VOSPA_REQUIRE_SOUND_SERVER();
    auto engine = CreateEngine();
    const QString dir = testenv::makeTempDir(QStringLiteral("identity"));
    // The first pass loses ChosenMic before OpenSource is ever called; the second opens the source
    // while it still exists, so the refusal must then come from the later OpenSource or from Play.
    for (const bool vanishAfterOpen : {false, true}) {
        SCOPED_TRACE(vanishAfterOpen ? "vanished after OpenSource" : "vanished before OpenSource");
        VanishingInput chosen;
        ASSERT_TRUE(chosen.load(QStringLiteral("ChosenMic")));
        ASSERT_TRUE(waitForInput(*engine, QStringLiteral("ChosenMic"), true));
        const int index = findInput(*engine, QStringLiteral("ChosenMic"));
        ASSERT_TRUE(engine->SelectInput(index));
        if (vanishAfterOpen) {
            ASSERT_TRUE(engine->OpenSource(kWaveIn, libZPlay::sfAutodetect));
        }

        ASSERT_TRUE(chosen.unload());
        ASSERT_TRUE(waitForInput(*engine, QStringLiteral("ChosenMic"), false));
        // OtherMic appears only after ChosenMic is gone, so it can take the index that was
        // selected; recording from it would be the wrong device.
        VanishingInput other;
        ASSERT_TRUE(other.load(QStringLiteral("OtherMic")));
        ASSERT_TRUE(waitForInput(*engine, QStringLiteral("OtherMic"), true));

        const QString path = dir + QStringLiteral("/Rec%1.wav").arg(int(vanishAfterOpen));
        // The && chain stops at the first refusal; whichever step refuses, the error must quote
        // ChosenMic and say it is no longer available.
        const bool started = engine->OpenSource(kWaveIn, libZPlay::sfAutodetect) &&
                             engine->SetOutputFile(path, libZPlay::sfWav, 0) && engine->Play();
        EXPECT_FALSE(started);
        EXPECT_TRUE(engine->lastError().contains(QLatin1String("\"ChosenMic\"")) &&
                    engine->lastError().contains(QLatin1String("no longer available")))
            << engine->lastError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        // Stop succeeds even though nothing started, and OtherMic is removed and waited out of the
        // list so the next pass starts from the same set of inputs.
        EXPECT_TRUE(engine->Stop());
        ASSERT_TRUE(other.unload());
        ASSERT_TRUE(waitForInput(*engine, QStringLiteral("OtherMic"), false));
    }
}
