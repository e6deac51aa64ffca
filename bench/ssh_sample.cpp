// SPDX-License-Identifier: GPL-3.0-or-later
// A whole sample over SSH against a loopback sshd serving routersim, beside
// the same sample over telnet, both with fast replies and no router delays:
// medians of 9, and SSH as a ratio to telnet (target: at most 2; the key
// exchange of each login is the floor).

#include "sampling/SamplingCycle.h"
#include "sampling/Worker.h"
#include "support/RouterSim.h"
#include "support/SshServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lumaret;
using lumaret::test::RouterSim;
using lumaret::test::SshServer;

namespace {

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Seconds of each of nine samples (all eight commands, connect to logout).
std::vector<double> samples(TelnetClient& client)
{
    Exchange ex;
    setSampleCommands(ex, QStringLiteral("xdslctl"), false);
    ex.wantBits = ex.wantSNR = ex.wantQLN = ex.wantHlog = true;
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        ex.qlnDone = ex.hlogDone = ex.vendorDone = false;
        ex.lineType = -1;
        QElapsedTimer t;
        t.start();
        runWorker(ex, client);
        if (ex.resultCode != rcOk) {
            std::fprintf(stderr, "sample failed: %d %s\n", ex.resultCode, qPrintable(ex.connectResult));
            return {};
        }
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return times;
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!SshServer::missing().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(SshServer::missing()));
        return 1;
    }
    RouterSim sim({});
    SshServer server;
    if (!sim.ok() || !server.ok()) {
        std::fprintf(stderr, "routersim or sshd did not start: %s\n", qPrintable(server.error()));
        return 1;
    }
    TelnetClient telnet;
    telnet.targetHost = QStringLiteral("127.0.0.1");
    telnet.targetPort = sim.port();
    telnet.userName = QStringLiteral("admin");
    telnet.password = QStringLiteral("admin");
    telnet.fastReplies = true;

    QTemporaryDir home;
    TelnetClient ssh;
    ssh.targetHost = QStringLiteral("127.0.0.1");
    ssh.targetPort = QString::number(server.port());
    ssh.userName = server.user();
    ssh.fastReplies = true;
    ssh.ssh = true;
    ssh.sshSettings.keyFile = server.clientKeyPath();
    ssh.sshSettings.knownHostsPath = home.filePath(QStringLiteral("known_hosts"));
    ssh.sshSettings.acceptedFingerprint = server.fingerprint();

    {
        // Where an SSH sample's time goes: the login alone (most of it is the
        // server starting the session's shell and the router's command).
        std::vector<double> logins;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer lt;
            lt.start();
            ssh.connectAndLogin();
            logins.push_back(lt.nsecsElapsed() / 1e9);
            ssh.logout();
        }
        std::printf("SSH connect and login alone: median %.1f ms\n", medianOf(logins) * 1000);
    }
    const double t = medianOf(samples(telnet));
    const double s = medianOf(samples(ssh));
    if (t <= 0 || s <= 0) {
        return 1;
    }
    std::printf("whole sample, no router delays, median of 9: telnet %.1f ms, SSH %.1f ms; "
                "SSH / telnet = %.2f (target <= 2: %s)\n",
                t * 1000, s * 1000, s / t, s / t <= 2 ? "met" : "MISSED");
    return 0;
}
