#include "QtAudioExit.h"

#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole test binary: widgets, timers, queued signals and Qt Multimedia
// all need it. The platform comes from QT_QPA_PLATFORM (offscreen under the test wrapper).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return QtAudioExit::finish(status);
}
