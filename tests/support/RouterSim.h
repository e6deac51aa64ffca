// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts routersim on a free loopback port for the length of a test.

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace lumaret::test {

class RouterSim {
public:
    // The caller's arguments come first; port 0 lets routersim take a free port, and the port it
    // got is read from its first line on stdout.
    explicit RouterSim(QStringList args)
    {
        logPath_ = dir_.path() + QStringLiteral("/commands.log");
        args << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--log") << logPath_;
        proc_.setProgram(routersimPath());
        proc_.setArguments(args);
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        // When it does not start, port_ stays empty and ok() is false.
        if (!proc_.waitForStarted(5000)) {
            return;
        }
        QByteArray line;
        // Reads until a line end has arrived or five seconds pass with nothing new.
        while (!line.contains('\n') && proc_.waitForReadyRead(5000)) {
            line += proc_.readAllStandardOutput();
        }
        const auto m = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))
                           .match(QString::fromLatin1(line));
        if (m.hasMatch()) {
            port_ = m.captured(1);
        }
    }
    ~RouterSim()
    {
        // Killed outright, then waited on, so the simulator does not outlive the test.
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    RouterSim(const RouterSim&) = delete;
    RouterSim& operator=(const RouterSim&) = delete;

    bool ok() const { return !port_.isEmpty(); }
    // Kept as text, as read from routersim's output; empty when none was read.
    QString port() const { return port_; }
    // Commands the router received, one per line.
    QStringList commands() const
    {
        QFile f(logPath_);
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        // The log is read afresh on each call; a missing log gives an empty list.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Holds the command log, which goes with the object.
    QTemporaryDir dir_;
    QString logPath_;
    QProcess proc_;
    QString port_;
};

} // namespace lumaret::test
