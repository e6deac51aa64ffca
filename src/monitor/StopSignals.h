// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGTERM, SIGINT and SIGHUP as an ordinary event: a service manager, a
// logout and Ctrl-C end the program this way, and each should get the same
// ordered close as the window's own close. The handler itself only writes
// one byte to a socket pair (all it may safely do); the event loop reads it
// and emits `received`.

#include <QObject>

class QSocketNotifier;

namespace lumaret {

class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // False when the socket pair or a handler could not be set up; the
    // signals then keep their default action.
    bool installed() const { return installed_; }
    // "SIGTERM" for 15, and so on.
    static QString name(int signalNumber);

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

} // namespace lumaret
