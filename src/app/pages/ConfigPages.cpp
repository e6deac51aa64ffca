// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/ConfigPages.h"
#include "settings/SettingsRules.h"

#include "app/ListChoice.h"
#include "app/pages/ControlHelpers.h"
#include "app/widgets/KeyFilter.h"
#include "sampling/SamplingCycle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

using namespace controls;

ConfigPages::ConfigPages(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // named sets the design name as objectName, so the settings code and the tests can find the
    // control.
    pageControl2 = named(new QTabWidget, "PageControl2");
    layout->addWidget(pageControl2);
    loginTab = buildLoginPage();
    specialTab = buildSpecialPage();
    pageControl2->addTab(loginTab, QStringLiteral("Login"));
    pageControl2->addTab(specialTab, QStringLiteral("Special login"));
    pageControl2->addTab(buildGraphsPage(), QStringLiteral("Graphs"));
    pageControl2->addTab(buildOptionsPage(), QStringLiteral("Options"));
    pageControl2->addTab(buildMiscPage(), QStringLiteral("Misc"));
    // The Tweaking tab is built empty here.
    tweakingTab = named(new QWidget, "Tweakingtab");
    pageControl2->addTab(tweakingTab, QStringLiteral("Tweaking"));
    // Built last: the "Don't ask again" reaction inside it uses checkUpdateBox, which
    // buildMiscPage creates.
    buildHolders();
}

void ConfigPages::buildHolders()
{
    // Parented to this page and hidden until the window moves it onto the Averages page.
    averagesHolder = named(new QWidget(this), "AveragesDaysHolder");
    auto* days = new QHBoxLayout(averagesHolder);
    days->setContentsMargins(0, 0, 0, 0);
    daysEdit = spinBox("DaysEdit", kAverageDaysRange.min, kAverageDaysRange.max, 1, 1);
    days->addWidget(new QLabel(QStringLiteral("Average for 24 hours starting up to:")));
    days->addWidget(daysEdit);
    days->addWidget(new QLabel(QStringLiteral("day(s) ago")));
    days->addStretch();
    // Hidden here; the controls stay hidden until the window places the holder.
    averagesHolder->hide();

    // Like the days holder, this one waits hidden for the Upgrade page.
    upgradeHolder = named(new QWidget(this), "UpgradeOptionsHolder");
    auto* upgrade = new QFormLayout(upgradeHolder);
    upgrade->setContentsMargins(0, 0, 0, 0);
    downloadDirEdit = lineEdit("DownloadDirEdit");
    dontAskButton = checkBox("DontAskButton", QStringLiteral("Don't ask again"));
    upgrade->addRow(QStringLiteral("Download directory:"),
                    directoryRow(downloadDirEdit, "DownloadDirButton", QStringLiteral("Download directory")));
    upgrade->addRow(dontAskButton);
    upgradeHolder->hide();
    // "Don't ask again" switches the automatic check off from the next start;
    // the Misc page's box does not tick it back until then.
    connect(dontAskButton, &QCheckBox::toggled, this, [this](bool on) { checkUpdateBox->setChecked(!on); });
}

} // namespace lumaret
