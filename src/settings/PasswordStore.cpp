// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PasswordStore.h"

#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <qt6keychain/keychain.h>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
#define LUMARET_KEYRING_OVER_DBUS 1
#include <unistd.h>
#endif

namespace lumaret {

namespace {

const QString kService = QStringLiteral("lumaret");

// Starts the job and waits for its answer, at most timeoutMs; the answer is
// read inside the handler because the job deletes itself once it has
// answered. After a time-out nobody listens anymore (the connection dies with
// the local loop) and a late answer only deletes the job. User input waits
// meanwhile: a click must not start a second close while the first writes.
struct Answer {
    bool received = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

Answer ask(QKeychain::Job* job, int timeoutMs)
{
    QEventLoop loop;
    Answer a;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, &a](QKeychain::Job* j) {
        a.received = true;
        a.error = j->error();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
            a.text = read->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!a.received) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return a;
}

class SystemKeyring final : public PasswordStore {
public:
    explicit SystemKeyring(int timeoutMs) : timeoutMs_(timeoutMs) {}

    ReadResult read(const QString& key) override
    {
        if (!usable()) {
            return {};
        }
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(key);
        const Answer a = ask(job, timeoutMs_);
        ReadResult r;
        if (a.received && a.error == QKeychain::NoError) {
            r.status = Status::Found;
            r.password = a.text;
        } else if (a.received && a.error == QKeychain::EntryNotFound) {
            r.status = Status::NotFound;
        }
        return r;
    }

    bool write(const QString& key, const QString& password) override
    {
        if (!usable()) {
            return false;
        }
        if (password.isEmpty()) {
            auto* job = new QKeychain::DeletePasswordJob(kService);
            job->setKey(key);
            const Answer a = ask(job, timeoutMs_);
            return a.received && (a.error == QKeychain::NoError || a.error == QKeychain::EntryNotFound);
        }
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setKey(key);
        job->setTextData(password);
        const Answer a = ask(job, timeoutMs_);
        return a.received && a.error == QKeychain::NoError;
    }

private:
    // A session bus that did not answer its greeting is not asked again in
    // this run. A keyring slow to answer one job is: it may be unlocking, and
    // the next ask (at Start) may find it ready.
    bool usable()
    {
        if (!usable_) {
#ifdef LUMARET_KEYRING_OVER_DBUS
            usable_ = sessionBusAnswers(sessionBusAddress(), timeoutMs_);
#else
            usable_ = true;
#endif
        }
        return *usable_;
    }

    int timeoutMs_;
    std::optional<bool> usable_;
};

} // namespace

QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return address;
    }
    // Where desktops with a per-user bus keep it when nobody said so.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString bus = runtime + QStringLiteral("/bus");
    return !runtime.isEmpty() && QFileInfo::exists(bus) ? QStringLiteral("unix:path=") + bus : QString();
}

bool sessionBusAnswers(const QString& address, int timeoutMs)
{
#ifdef LUMARET_KEYRING_OVER_DBUS
    const QDeadlineTimer deadline(timeoutMs);
    for (const QString& entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:"))) {
            continue;
        }
        QString path;
        bool abstract = false;
        for (const QString& pair : entry.mid(5).split(QLatin1Char(','))) {
            if (pair.startsWith(QLatin1String("path="))) {
                path = pair.mid(5);
            } else if (pair.startsWith(QLatin1String("abstract="))) {
                path = pair.mid(9);
                abstract = true;
            }
        }
        if (path.isEmpty()) {
            continue;
        }
        QLocalSocket bus;
        if (abstract) {
            bus.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        }
        bus.connectToServer(QString::fromUtf8(QByteArray::fromPercentEncoding(path.toUtf8())));
        if (!bus.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            continue;
        }
        // The bus says nothing until the client greets it; OK or REJECTED
        // both mean it is alive.
        bus.write(QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n");
        return bus.waitForBytesWritten(static_cast<int>(deadline.remainingTime())) &&
               bus.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return false;
#else
    Q_UNUSED(address);
    Q_UNUSED(timeoutMs);
    return true;
#endif
}

QString telnetPasswordKey(const QString& routerAddress, const QString& loginName)
{
    return QStringLiteral("telnet:%1@%2").arg(loginName, routerAddress);
}

std::unique_ptr<PasswordStore> makeSystemKeyring(int timeoutMs)
{
    return std::make_unique<SystemKeyring>(timeoutMs);
}

} // namespace lumaret
