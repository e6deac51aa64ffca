// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks that run whole programs share.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace lumaret::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program under test, built beside routersim.
inline QString lumaretProgram()
{
    return QFileInfo(QStringLiteral(LUMARET_ROUTERSIM_PATH)).absolutePath() + QStringLiteral("/lumaret");
}

// The floor of a comparison: the application object made, one turn of its
// event loop, and out.
inline int exitAfterFirstTurn(QCoreApplication& app)
{
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

// lumaretd with this many lines against one router, each in a folder of
// home, given args besides; the port its stderr names after "127.0.0.1:"
// and before `after` (0 when it named none).
inline quint16 startService(QProcess& p, const QTemporaryDir& home, int lines, const QString& routerPort,
                            QStringList args, const QString& after)
{
    for (int i = 0; i < lines; ++i) {
        const QString dir = home.path() + QStringLiteral("/line%1").arg(i);
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/lumaret.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                 "TelnetPort=%1\n[stats]\nCommandindex=6\n[misc]\nCheck updates=0\n")
                      .arg(routerPort)
                      .toUtf8());
        args << QStringLiteral("--config-dir") << dir;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMARET_NO_KEYRING"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(QFileInfo(QStringLiteral(LUMARET_ROUTERSIM_PATH)).absolutePath() + QStringLiteral("/lumaretd"),
            args);
    const QRegularExpression named(QStringLiteral("127\\.0\\.0\\.1:(\\d+)") +
                                   QRegularExpression::escape(after));
    QByteArray err;
    while (p.waitForReadyRead(5000)) {
        err += p.readAllStandardError();
        const auto m = named.match(QString::fromUtf8(err));
        if (m.hasMatch()) {
            return static_cast<quint16>(m.captured(1).toUInt());
        }
    }
    return 0;
}

} // namespace lumaret::bench
