// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Upgrade page and the update check behind it: asks the update server for
// its newest version, offers it on this page with the change log, downloads
// it into the chosen directory, and opens the program's web site. Nothing here runs without an address in the settings, and
// nothing blocks the window: every request answers later, through the event
// loop. (A run without a window only reports a newer version in its event
// log: HeadlessRun.)

#include "core/DateTime.h"
#include "update/UpdateClient.h"
#include "update/UpdateFile.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace lumaret {

class ConfigPages;
class EventLog;

// What the page needs of the window around it.
struct UpgradeHooks {
    // Shows the Upgrade page and restores a minimised window.
    std::function<void()> offer;
    // Leaves the page: the configuration check chooses the page shown, then
    // the Upgrade page is hidden.
    std::function<void()> dismiss;
    std::function<void(const QString&)> message;
    std::function<void(const QUrl&)> openUrl;
};

class UpgradePage : public QWidget {
    Q_OBJECT
public:
    UpgradePage(ConfigPages& pages, EventLog& log, const Clock& clock, QString versionText,
                UpdateTimings timings, UpgradeHooks hooks, QWidget* parent = nullptr);

    // After the settings are read: the controls that need an address are
    // enabled only when it is set, with a hint saying why not.
    void settingsRead();

    void checkVersion();
    void downloadYes();
    void donothingButtonClick();
    void helpButtonClick();
    // The window closes: requests under way end and nothing more is written.
    void cancel();

    // The version the next check compares with; a download replaces it.
    QString versionText() const { return versionText_; }
    bool checking() const { return checking_; }

private:
    void downloadFinished(bool ok, const QString& path, const QString& newest);

    ConfigPages& pages_;
    EventLog& log_;
    const Clock& clock_;
    QString versionText_;
    UpgradeHooks hooks_;
    UpdateClient client_;
    bool checking_ = false;
    // The last version file received, and the server it came from.
    VersionFile versionFile_;
    QUrl versionServer_;

    QPushButton* downloadButton_ = nullptr;
    QLabel* downloadingLabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* websiteButton_ = nullptr;
    QPlainTextEdit* changelog_ = nullptr;
};

} // namespace lumaret
