// SPDX-License-Identifier: GPL-3.0-or-later
// The tests below the window build with LUMARET_TEST_NO_WIDGETS: a GUI
// application (fonts for the snapshots) and nothing of QtWidgets, which those
// binaries do not link.
#ifdef LUMARET_TEST_NO_WIDGETS
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Tests and the programs they start must never write the user's keyring.
    qputenv("LUMARET_NO_KEYRING", "1");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
