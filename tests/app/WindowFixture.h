#pragma once

#include "Fakes.h"
#include "HistoryDb.h"
#include "TestEnv.h"
#include "TfrmVospaRecorder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

// A window on fake dialogs and fake engines, with its data folder in a private temp folder.
class WindowTest : public ::testing::Test {
protected:
    FakeDialogs dialogs;
    FakeEngines engines;
    QString dataDir = testenv::makeTempDir(QStringLiteral("data"));
    QDateTime clock = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    std::unique_ptr<TfrmVospaRecorder> w;

    WindowServices services() {
        WindowServices s;
        s.dialogs = &dialogs;
        s.createEngine = [this] { return engines.make(); };
        s.now = [this] { return clock; };
        s.requestQuit = [this] { ++quitRequests; };
        s.dataFolder = dataDir;
        if (useFakeClock) s.elapsedMs = [this] { return clockMs; };
        s.trayAvailable = [this] { return withTray; };
        s.createNotifier = [this] {
            auto n = std::make_unique<FakeNotifier>(&notices);
            notifier = n.get();
            return n;
        };
        return s;
    }

    TfrmVospaRecorder* open() {
        engines.recorder = engines.player = nullptr;
        w = std::make_unique<TfrmVospaRecorder>(services());
        return w.get();
    }

    // Closes the window the way the user does (close query included) and forgets it. A take
    // still being saved holds the window open until it is saved.
    void closeWindow() {
        w->close();
        if (w->isVisible() || w->isRecording()) {
            EXPECT_TRUE(testenv::waitFor([&] { return !w->isRecording(); }, 10000));
            testenv::spin(50);
        }
        w.reset();
    }

    // Waits until the take the window started records.
    void waitRecording() {
        ASSERT_TRUE(testenv::waitFor(
            [&] {
                return w->recordingControl()->phase() == RecordingController::Phase::Recording;
            },
            10000));
    }

    // Lets everything the window asked of its background threads (history, file checks,
    // settings) answer.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            w->history().drain();
            testenv::spin(20);
            EXPECT_TRUE(testenv::waitFor([&] { return w->settled(); }, 10000));
        }
    }

    // The history as records.db holds it now, read through a connection of the test's own.
    QList<HistoryRow> dbRows() {
        HistoryDb db;
        QList<HistoryRow> rows;
        EXPECT_TRUE(db.open(dataDir + QStringLiteral("/records.db")))
            << db.lastError().toStdString();
        EXPECT_TRUE(db.readAll(&rows)) << db.lastError().toStdString();
        return rows;
    }

    int quitRequests = 0;
    // A tray icon is made when set before open().
    bool withTray = false;
    // The notices shown outside the window, and what shows them once the first is shown.
    QList<DesktopNotice> notices;
    FakeNotifier* notifier = nullptr;
    // The silence watch's clock, moved on by the test (when useFakeClock is set before open()).
    bool useFakeClock = false;
    qint64 clockMs = 0;
    // Moves the fake clock on and lets the level timer look at it once.
    void advanceClock(qint64 ms) {
        clockMs += ms;
        QSignalSpy tick(w->tmrLevel, &QTimer::timeout);
        EXPECT_TRUE(tick.wait(2000)) << "the level timer does not run";
    }
};
