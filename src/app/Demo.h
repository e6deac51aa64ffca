// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --demo: the simulated router runs inside the program, on its own thread, on
// a free loopback port, with a fresh temporary configuration pointing at it,
// so the user's own settings are never touched.

#include <QString>
#include <memory>

class QObject;
class QTemporaryDir;
class QThread;

namespace lumaret {

namespace sim {
class RouterServer;
}

class Demo {
public:
    Demo();
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    bool start(QString* error);
    // The configuration directory (with a trailing separator).
    QString configDir() const;
    quint16 port() const { return port_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QThread> thread_;
    QObject* anchor_ = nullptr; // lives in the router's thread
    sim::RouterServer* server_ = nullptr;
    quint16 port_ = 0;
};

} // namespace lumaret
