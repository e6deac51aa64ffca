// SPDX-License-Identifier: GPL-3.0-or-later
// The window's part of SSH: the Login page shows the SSH rows only for SSH,
// and a router's first host key is put to the user with its fingerprint;
// accepting it puts it in the settings the next sample logs in with.

#include "WindowFixture.h"
#include "app/pages/ConfigPages.h"
#include "support/SshServer.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;
using lumaret::test::SshServer;

namespace {

TEST(SshLoginPage, ShowsTheSshRowsOnlyForSsh)
{
    SettingsWindow win;
    ConfigPages& pages = win.w->config();
    const auto shown = [&](QWidget* field) { return pages.loginForm->isRowVisible(field); };
    EXPECT_TRUE(shown(pages.portEdit));
    EXPECT_FALSE(shown(pages.sshPortEdit));
    EXPECT_FALSE(shown(pages.sshHostKeyEdit));
    pages.connectionBox->setCurrentIndex(1);
    EXPECT_FALSE(shown(pages.portEdit));
    EXPECT_TRUE(shown(pages.sshPortEdit));
    EXPECT_TRUE(shown(pages.sshKeyFileEdit));
    EXPECT_TRUE(pages.sshHostKeyEdit->isReadOnly());
    const AppSettings s = pages.settings();
    EXPECT_TRUE(s.login.ssh);
    EXPECT_EQ(s.login.sshPort, QStringLiteral("22"));
}

TEST(SshHostKeyQuestion, AFirstKeyIsShownAndAcceptedIntoTheSettings)
{
    if (!SshServer::missing().isEmpty()) {
        GTEST_SKIP() << SshServer::missing().toStdString();
    }
    SshServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SettingsWindow win(
        QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=%1\nConnection=ssh\nSSH port=%2\n"
                       "SSH key file=%3\n[stats]\nCommandindex=6\n[misc]\nCheck updates=0\n")
            .arg(server.user())
            .arg(server.port())
            .arg(server.clientKeyPath()));
    win.answer = true;
    win.w->startButtonClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return win.questions.join(QLatin1Char('\n')).contains(QStringLiteral("New SSH host key")); },
        15000))
        << win.questions.join(QLatin1Char('\n')).toStdString();
    const QString fingerprint = win.w->cycle().exchange().hostKeyFingerprint;
    ASSERT_TRUE(fingerprint.startsWith(QStringLiteral("SHA256:")));
    EXPECT_TRUE(win.questions.last().contains(fingerprint));
    EXPECT_EQ(win.w->config().sshHostKeyEdit->text(), fingerprint);
    EXPECT_EQ(win.w->monitor().settings().login.sshHostKey, fingerprint);
}

} // namespace
