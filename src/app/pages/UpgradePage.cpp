// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/UpgradePage.h"

#include "app/pages/ConfigPages.h"
#include "sampling/EventLog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumaret {

namespace {

// Event numbers passed to EventLog::logEvent when a download ends, one for each outcome.
constexpr int kEventDownloadFailed = 33;
constexpr int kEventDownloaded = 34;

// Tooltips that settingsRead puts on a control it disables because its address is not set; they
// are cleared again once the address is present.
const char* const kNoServerHint = "No update server is set, so no check is made: its address goes into "
                                  "lumaret.ini as \"Update server\" in the [misc] section.";
const char* const kNoSiteHint = "No web site is set: its address goes into lumaret.ini as \"Web site\" in "
                                "the [misc] section.";

// Creates a push button with the given caption and gives it an object name from a Latin-1 literal.
QPushButton* button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Builds two equal columns: the offer, its choices and the download progress on the left, and the
// read-only change log on the right. The settings' holder widget and its "Don't ask again" button
// are moved into this page.
UpgradePage::UpgradePage(ConfigPages& pages, EventLog& log, const Clock& clock, QString versionText,
                         UpdateTimings timings, UpgradeHooks hooks, QWidget* parent)
    : QWidget(parent), pages_(pages), log_(log), clock_(clock), versionText_(std::move(versionText)),
      hooks_(std::move(hooks)), client_(timings)
{
    setObjectName(QStringLiteral("UpgradeContent"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("More recent version available"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    heading->setFont(bold);
    left->addWidget(heading);
    left->addWidget(new QLabel(QStringLiteral("A more recent version of the program\n"
                                              "is available for download. See the\n"
                                              "changelog for details.\n\n"
                                              "What would you like to do?")));
    // Kept as a member because downloadYes disables it for the length of a download and
    // downloadFinished enables it again.
    downloadButton_ = button("DownloadButton", QStringLiteral("Download the new version"));
    left->addWidget(downloadButton_, 0, Qt::AlignLeft);

    // The settings keep the download directory and "Don't ask again" in one
    // holder; "Don't ask again" ends the page, below the other choices.
    QWidget* holder = pages_.upgradeHolder;
    // takeRow removes the button's row without destroying the button. Only the layout items are
    // deleted, so the button can be added again at the bottom of the page, after the other
    // choices.
    if (auto* form = qobject_cast<QFormLayout*>(holder->layout())) {
        const QFormLayout::TakeRowResult row = form->takeRow(pages_.dontAskButton);
        delete row.labelItem;
        delete row.fieldItem;
    }
    left->addWidget(holder);
    holder->show();

    auto* progressRow = new QHBoxLayout;
    downloadingLabel_ = new QLabel(QStringLiteral("Downloading..."));
    downloadingLabel_->setObjectName(QStringLiteral("DownloadingLabel"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("DownloadProgress"));
    progressRow->addWidget(downloadingLabel_);
    progressRow->addWidget(progress_, 1);
    // Both stay hidden until downloadYes starts a download, and downloadFinished hides them again.
    downloadingLabel_->hide();
    progress_->hide();
    left->addLayout(progressRow);

    websiteButton_ = button("WebsiteButton", QStringLiteral("Visit the program website"));
    auto* donothing = button("DonothingButton", QStringLiteral("Do nothing at this time"));
    left->addWidget(websiteButton_, 0, Qt::AlignLeft);
    left->addWidget(donothing, 0, Qt::AlignLeft);
    left->addWidget(pages_.dontAskButton);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Changelog")));
    changelog_ = new QPlainTextEdit;
    changelog_->setObjectName(QStringLiteral("Changelog"));
    changelog_->setReadOnly(true);
    changelog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(changelog_, 1);

    // Half each: the directory box gets room for a path, the change log
    // for its lines.
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    connect(downloadButton_, &QPushButton::clicked, this, &UpgradePage::downloadYes);
    connect(websiteButton_, &QPushButton::clicked, this, &UpgradePage::helpButtonClick);
    connect(donothing, &QPushButton::clicked, this, &UpgradePage::donothingButtonClick);
    // For example, 512 MiB received of 1 GiB sets the bar to 500. The min keeps the bar at 1000 if
    // more arrives than announced. With an unknown or zero total, the bar keeps whatever range it
    // already has.
    connect(&client_, &UpdateClient::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Per mille: a file past 2 GiB would overflow the bar's int range.
        if (total > 0) {
            progress_->setRange(0, 1000);
            progress_->setValue(static_cast<int>(std::min<qint64>(received, total) * 1000 / total));
        }
    });
}

void UpgradePage::settingsRead()
{
    // Runs on every settings read, so an address added later enables the controls again.
    const bool server = webAddress(pages_.updateServer).has_value();
    pages_.checkUpdateBox->setEnabled(server);
    pages_.checkUpdateBox->setToolTip(server ? QString() : QString::fromLatin1(kNoServerHint));

    const bool site = webAddress(pages_.webSite).has_value();
    websiteButton_->setEnabled(site);
    websiteButton_->setToolTip(site ? QString() : QString::fromLatin1(kNoSiteHint));
}

void UpgradePage::checkVersion()
{
    // checking_ stops a second check from starting while one is under way. The check runs only
    // while the box is ticked and an update server address is set.
    if (checking_ || !pages_.checkUpdateBox->isChecked()) {
        return;
    }
    const auto server = webAddress(pages_.updateServer);
    if (!server) {
        return;
    }
    checking_ = true;
    // Two requests in sequence: first the version file, then the change log from the same server.
    // The page is offered only after both have answered. The server URL is captured so downloadYes
    // fetches from the same server that sent the version file.
    fetchNewerVersion(client_, *server, versionText_, [this, url = *server](std::optional<VersionFile> file) {
        // No file, whether there is no newer version or the request failed, ends the check quietly
        // without any offer.
        if (!file) {
            checking_ = false;
            return;
        }
        versionFile_ = std::move(*file);
        versionServer_ = url;
        client_.fetch(updateFileUrl(url, QStringLiteral("CHANGELOG")), kMaxChangelogBytes,
                      [this](std::optional<QByteArray> changes) {
                          // The offer stands without a change log.
                          if (changes) {
                              changelog_->setPlainText(QString::fromUtf8(*changes));
                          }
                          // Cleared before offer() so anything the offer triggers finds no check
                          // in progress.
                          checking_ = false;
                          hooks_.offer();
                      });
    });
}

void UpgradePage::downloadYes()
{
    // A second click during a download is ignored.
    if (client_.downloading()) {
        return;
    }
    // The server names the file, the user the directory: a name that could
    // lead anywhere else (or a version file without line 4) ends here.
    const QString newest = versionFile_.newest;
    const auto path = downloadPath(pages_.downloadDirEdit->text(), versionFile_.fileName);
    // A rejected path is reported the same way as a failed download: the failure event is logged
    // and the page is left.
    if (!path) {
        downloadFinished(false, {}, newest);
        return;
    }
    downloadingLabel_->show();
    // A range of 0 to 0 shows a busy bar until the first progress report with a known total
    // arrives.
    progress_->setRange(0, 0);
    progress_->show();
    downloadButton_->setEnabled(false);
    client_.download(updateFileUrl(versionServer_, versionFile_.fileName), *path, versionFile_.sha256,
                     [this, newest](std::optional<QString> saved) {
                         // A missing saved path means failure, and an empty path is passed on.
                         downloadFinished(saved.has_value(), saved.value_or(QString()), newest);
                     });
}

// Both outcomes restore the controls, log an event and leave the page. Only success writes a log
// line, shows a message and moves versionText_ on.
void UpgradePage::downloadFinished(bool ok, const QString& path, const QString& newest)
{
    downloadingLabel_->hide();
    progress_->hide();
    downloadButton_->setEnabled(true);
    if (ok) {
        const QString text = QStringLiteral("Download succeeded. File saved to ") + path;
        log_.addPlainLine(text);
        hooks_.message(text);
        // The caption keeps the running version; the next check compares
        // with the one just fetched, so it is not offered twice.
        versionText_ = newest;
    }
    log_.logEvent(ok ? kEventDownloaded : kEventDownloadFailed);
    hooks_.dismiss();
}

void UpgradePage::donothingButtonClick()
{
    hooks_.dismiss();
}

void UpgradePage::helpButtonClick()
{
    // Checks the address again instead of relying on the button's enabled state from settingsRead.
    if (const auto site = webAddress(pages_.webSite)) {
        hooks_.openUrl(*site);
    }
}

void UpgradePage::cancel()
{
    // Also clears checking_, so a later checkVersion is not blocked by the request that was
    // cancelled.
    client_.cancel();
    checking_ = false;
}

} // namespace lumaret
