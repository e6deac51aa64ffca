// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Demo.h"

#include "settings/IniFile.h"
#include "routersim/RouterServer.h"

#include <QDir>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace lumaret {

// Defaulted here, where QTemporaryDir and QThread are complete types, so the unique_ptr members
// can be made and destroyed.
Demo::Demo() = default;

// Runs only if start got as far as creating the thread. The server is deleted on the demo thread,
// where it was created, and the call blocks until that is done before the thread is stopped and
// joined.
Demo::~Demo()
{
    if (thread_) {
        QMetaObject::invokeMethod(
            anchor_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
        anchor_->deleteLater();
        thread_->quit();
        thread_->wait();
    }
}

// Takes the first writable location of Pictures, Documents and Home and adds a "lumaret demo"
// folder to it. An empty result makes start leave the snapshot folder unset.
QString demoFilesFolder()
{
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::HomeLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty()) {
            return QDir(base).filePath(QStringLiteral("lumaret demo"));
        }
    }
    return {};
}

bool Demo::start(QString* error, const QString& filesFolder)
{
    // The temporary directory lives as long as this object, and configDir reads its path.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        *error = QStringLiteral("cannot create a temporary directory");
        return false;
    }
    // A fresh password per run: the demo router listens on loopback, where
    // other local users could otherwise log in to it.
    QString password;
    for (int i = 0; i < 12; ++i) {
        // bounded(26) gives 0 to 25, so each of the 12 characters is a lowercase letter from a to
        // z.
        password += QChar(u'a' + static_cast<char16_t>(QRandomGenerator::system()->bounded(26)));
    }
    sim::SimOptions options;
    options.line = sim::LineKind::Vdsl2;
    options.password = password;

    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("demo router"));
    thread_->start();
    // The anchor has no parent, so it can be moved to the running thread, and calls queued to it
    // run there.
    anchor_ = new QObject;
    anchor_->moveToThread(thread_.get());
    bool ok = false;
    // The blocking call waits for the lambda to finish on the demo thread, so ok, error and port_
    // are set when it returns. Calling start from the demo thread itself would deadlock.
    QMetaObject::invokeMethod(
        anchor_,
        [&] {
            server_ = new sim::RouterServer(options);
            ok = server_->start(error);
            port_ = server_->port();
        },
        Qt::BlockingQueuedConnection);
    // On failure the thread and server stay in place for the destructor to remove.
    if (!ok) {
        return false;
    }

    IniFile ini;
    ini.writeString(QStringLiteral("login"), QStringLiteral("IPaddress"), QStringLiteral("127.0.0.1"));
    ini.writeString(QStringLiteral("login"), QStringLiteral("Telnetname"), options.user);
    ini.writeString(QStringLiteral("login"), QStringLiteral("Telnetpassword"), password);
    ini.writeString(QStringLiteral("login"), QStringLiteral("TelnetPort"), QString::number(port_));
    ini.writeInteger(QStringLiteral("stats"), QStringLiteral("Commandindex"), 6); // xdslctl
    const QString graphs = QStringLiteral("graphs");
    ini.writeInteger(graphs, QStringLiteral("Samplerate"), 15000);
    for (const char* key : {"ShowSNRmargin", "ShowSpeed", "ShowCRC", "ShowFEC", "Showbitloading", "Bitswaps",
                            "Swaps per min", "ShowSNRpertone", "ShowQLN", "ShowHlog", "ShowStatsPerBand"}) {
        ini.writeBool(graphs, QString::fromLatin1(key), true);
    }
    ini.writeBool(QStringLiteral("misc"), QStringLiteral("ShowEventlog"), true);
    // A folder that cannot be made leaves the files in the temporary one;
    // each save still names the path it wrote.
    if (!filesFolder.isEmpty() && QDir().mkpath(filesFolder)) {
        ini.writeString(QStringLiteral("snapshots"), QStringLiteral("Snapshotdir"),
                        QDir(filesFolder).absolutePath() + QLatin1Char('/'));
    }
    // configDir ends with a slash, so the file lands directly inside the temporary directory.
    if (!ini.save(configDir() + QStringLiteral("lumaret.ini"))) {
        *error = QStringLiteral("cannot write the demo settings");
        return false;
    }
    return true;
}

QString Demo::configDir() const { return dir_ ? dir_->path() + QLatin1Char('/') : QString(); }

} // namespace lumaret
