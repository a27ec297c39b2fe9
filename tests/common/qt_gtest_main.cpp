#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole test binary: widgets, timers, queued signals and Qt Multimedia
// all need it. The platform comes from QT_QPA_PLATFORM (offscreen under the test wrapper).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
