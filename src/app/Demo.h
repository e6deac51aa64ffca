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

// The folder for what the user saves from the demo window: "lumaret demo"
// in their Pictures folder (Documents, or home, when there is none), so
// that nothing they made vanishes with the demo's temporary folder.
QString demoFilesFolder();

class Demo {
public:
    Demo();
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // filesFolder: where the snapshots, saved logs and errors.txt go, created
    // when missing. Empty keeps them in the temporary folder, which goes at
    // exit (the headless run, which saves nothing of the user's).
    bool start(QString* error, const QString& filesFolder = {});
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
