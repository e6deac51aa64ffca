#include "app/PasswordStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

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
    int timeoutMs_;
};

} // namespace

QString telnetPasswordKey(const QString& routerAddress, const QString& loginName)
{
    return QStringLiteral("telnet:%1@%2").arg(loginName, routerAddress);
}

std::unique_ptr<PasswordStore> makeSystemKeyring(int timeoutMs)
{
    return std::make_unique<SystemKeyring>(timeoutMs);
}

} // namespace lumaret
