// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the tests below the window: a GUI application (fonts for the
// snapshots) and nothing of QtWidgets, which these binaries do not link.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Tests and the programs they start must never write the user's keyring.
    qputenv("LUMARET_NO_KEYRING", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
