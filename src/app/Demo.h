#pragma once
// --demo: the simulated router runs inside the program on a free loopback
// port, with a fresh temporary configuration pointing at it, so the user's
// own settings are never touched.

#include <QString>
#include <memory>

class QTemporaryDir;
class QThread;

namespace lumaret {

class Demo {
public:
    Demo();
    ~Demo();
    bool start(QString* error);
    QString configDir() const;
    quint16 port() const { return port_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QThread> thread_;
    quint16 port_ = 0;
};

} // namespace lumaret
