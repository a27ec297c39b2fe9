#pragma once

#include "Fakes.h"
#include "TestEnv.h"
#include "TfrmVospaRecorder.h"

#include <gtest/gtest.h>

#include <QDateTime>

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
        return s;
    }

    TfrmVospaRecorder* open() {
        engines.recorder = engines.player = nullptr;
        w = std::make_unique<TfrmVospaRecorder>(services());
        return w.get();
    }

    // Closes the window the way the user does (close query included) and forgets it.
    void closeWindow() {
        w->close();
        w.reset();
    }

    int quitRequests = 0;
};
