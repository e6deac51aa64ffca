// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Configuration page and its sub-pages: Login, Special login, Graphs,
// Options (monitored items), Misc and Tweaking, plus the few settings whose
// controls sit on other pages (the Averages page's day count, the Upgrade
// page's download directory and "Don't ask again"): they are built here, in
// holders the window places, so that every setting is filled from and read
// into one AppSettings value here. Every control carries its design name as
// objectName so tests and the settings code find it.

#include "settings/AppSettings.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumaret {

class ColourButton;

class ConfigPages : public QWidget {
    Q_OBJECT
public:
    explicit ConfigPages(QWidget* parent = nullptr);

    // Puts the settings into the controls in the order the file lists them.
    // A box that changes runs its reaction at once, as a click would; spin
    // boxes take the nearest value of their range.
    void apply(const AppSettings& s);
    // The controls' and fields' current state (the window adds its bounds).
    AppSettings settings() const;
    // Calls changed whenever a control's value changes, after the reactions
    // connected before.
    void connectChanges(const std::function<void()>& changed);

    QTabWidget* pageControl2 = nullptr;

    // Login page.
    QComboBox* routerBox = nullptr;
    QCheckBox* thomBox = nullptr;
    QComboBox* familyBox = nullptr;
    QLineEdit* ipEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    // SSH instead of telnet: the choice, its port, key file, the host key
    // accepted (shown, not typed) and the old algorithms.
    QComboBox* connectionBox = nullptr;
    QLineEdit* sshPortEdit = nullptr;
    QLineEdit* sshKeyFileEdit = nullptr;
    QLineEdit* sshHostKeyEdit = nullptr;
    QCheckBox* sshOldAlgorithmsBox = nullptr;
    QFormLayout* loginForm = nullptr;
    void showConnectionRows();
    QCheckBox* secondStage = nullptr;
    QLabel* shellLabel = nullptr;
    QLineEdit* shellCommand = nullptr;
    QComboBox* commandBox = nullptr;
    QCheckBox* annexM = nullptr;

    // Special login page.
    std::array<QLineEdit*, 10> promptEdits{};
    std::array<QLineEdit*, 10> responseEdits{};
    QComboBox* sRouterBox = nullptr;
    QLineEdit* sIpEdit = nullptr;
    QLineEdit* sPortEdit = nullptr;
    QComboBox* sCommandBox = nullptr;
    QCheckBox* specialLogin = nullptr;
    QCheckBox* insertDelayBox = nullptr;
    QSpinBox* delayTimeEdit = nullptr;
    QSpinBox* maxResponse = nullptr;
    QCheckBox* sAnnexM = nullptr;

    // Graphs page: sampling and page length.
    QSpinBox* sampleRateEdit = nullptr;
    QSpinBox* timePerPageEdit = nullptr;
    // Graphs page: line thickness.
    QSpinBox* thicknessEdit = nullptr;
    // Display options of one chart each, built here and placed by the window
    // under their charts, in holders named after the chart + "Options".
    QSpinBox* marginClip = nullptr;
    QSpinBox* crcClip = nullptr;
    QSpinBox* fecClip = nullptr;
    QSpinBox* pmClip = nullptr;
    QCheckBox* logYBox = nullptr;
    QCheckBox* enableClippingBox = nullptr;
    QCheckBox* crcLogYBox = nullptr;
    QCheckBox* crcClippingBox = nullptr;
    QCheckBox* pmLogYBox = nullptr;
    QCheckBox* pmClippingBox = nullptr;
    QCheckBox* marginClippingBox = nullptr;
    QCheckBox* mHideLegend = nullptr;
    QCheckBox* sHideLegend = nullptr;
    QCheckBox* pmHideLegend = nullptr;
    QCheckBox* cHideLegend = nullptr;
    QCheckBox* fHideLegend = nullptr;
    QCheckBox* showMaxUpBox = nullptr;
    QCheckBox* showMaxDownBox = nullptr;
    QCheckBox* expandButton = nullptr;
    QCheckBox* qlnExpandBox = nullptr;
    QCheckBox* hlogExpandBox = nullptr;
    QCheckBox* snrExpandBox = nullptr;
    struct ChartOptions {
        QString chart; // the chart widget's objectName
        QWidget* holder;
    };
    std::vector<ChartOptions> chartOptions;
    // Graphs page: colours.
    ColourButton* graphColour = nullptr;
    ColourButton* upColour = nullptr;
    ColourButton* downColour = nullptr;
    ColourButton* otherColour = nullptr;
    ColourButton* snrColour = nullptr;
    // Graphs page: automatic snapshots.
    QCheckBox* snrSnap = nullptr;
    QCheckBox* speedSnap = nullptr;
    QCheckBox* bitSnap = nullptr;
    QCheckBox* crcSnap = nullptr;
    QCheckBox* fecSnap = nullptr;
    QCheckBox* snrPtSnap = nullptr;
    QCheckBox* swapPtSnap = nullptr;
    QCheckBox* swapPmSnap = nullptr;
    QRadioButton* cButton = nullptr;
    QRadioButton* eButton = nullptr;
    QRadioButton* nameOrder = nullptr;
    QRadioButton* dateOrder = nullptr;
    QCheckBox* eventlogSnap = nullptr;
    QCheckBox* snapAllBox = nullptr;
    QLineEdit* snapDirEdit = nullptr;

    // Options page: monitored items.
    QCheckBox* doMargin = nullptr;
    QCheckBox* doSpeed = nullptr;
    QCheckBox* doCRC = nullptr;
    QCheckBox* doFEC = nullptr;
    QCheckBox* doAverages = nullptr;
    QCheckBox* doSwapspermin = nullptr;
    QCheckBox* doStatsperband = nullptr;
    QCheckBox* doBitloading = nullptr;
    QCheckBox* doBitswaps = nullptr;
    QCheckBox* doSNRpertone = nullptr;
    QCheckBox* snrWithBitloading = nullptr;
    QCheckBox* doQLN = nullptr;
    QCheckBox* doHlog = nullptr;
    QCheckBox* fastRepliesBox = nullptr;
    QCheckBox* notifyBox = nullptr;

    // Misc page.
    QCheckBox* eventlogBox = nullptr;
    QCheckBox* saveOnExitBox = nullptr;
    QCheckBox* confirmCloseBox = nullptr;
    QCheckBox* minimiseOnCloseBox = nullptr;
    QCheckBox* minimiseToTrayBox = nullptr;
    QCheckBox* checkUpdateBox = nullptr;
    QCheckBox* diagnosticsBox = nullptr;
    QCheckBox* pauseBox = nullptr;

    // Held for the Averages page.
    QWidget* averagesHolder = nullptr;
    QSpinBox* daysEdit = nullptr;
    // Held for the Upgrade page.
    QWidget* upgradeHolder = nullptr;
    QLineEdit* downloadDirEdit = nullptr;
    QCheckBox* dontAskButton = nullptr;

    // The chosen CLI prefix entries (kept apart from the lists: a preset
    // whose prefix matches no entry leaves the index as it was).
    int commandIndex = 8;
    int sCommandIndex = 8;
    // The time between samples in milliseconds, and the chart page length.
    int sampleInterval = 30000;
    int hoursPerPage = 2;
    int minutesPerPage = 120;
    // The update server's and the web site's addresses: no control shows
    // them; whoever hosts a server sets them in the file.
    QString updateServer;
    QString webSite;

    QWidget* loginTab = nullptr;
    QWidget* specialTab = nullptr;
    QWidget* tweakingTab = nullptr;

Q_SIGNALS:
    void loginPortChanged(const QString& port);
    void specialPortChanged(const QString& port);

private:
    QWidget* buildLoginPage();
    QWidget* buildSpecialPage();
    QWidget* buildGraphsPage();
    void buildDisplayOptions();
    QWidget* buildSnapshotOptions();
    QWidget* buildOptionsPage();
    QWidget* buildMiscPage();
    void buildHolders();
};

} // namespace lumaret
