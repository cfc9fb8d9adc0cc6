#include <QCoreApplication>
#include <gtest/gtest.h>

// Suites without widgets still get an application object: QProcess, timers and queued
// calls need one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
