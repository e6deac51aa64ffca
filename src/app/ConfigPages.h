#pragma once
// The Configuration page and its sub-pages: Login, Special login, Graphs,
// Options (monitored items), Misc and Tweaking. Every control carries its
// design name as objectName so tests and the settings code find it.

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace lumaret {

class ConfigPages : public QWidget {
    Q_OBJECT
public:
    explicit ConfigPages(QWidget* parent = nullptr);

    QTabWidget* pageControl2 = nullptr;

    // Login page.
    QComboBox* routerBox = nullptr;
    QCheckBox* thomBox = nullptr;
    QLineEdit* ipEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QCheckBox* secondStage = nullptr;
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

    // Graphs page.
    QSpinBox* sampleRateEdit = nullptr;
    QSpinBox* timePerPageEdit = nullptr;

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

    // Misc page.
    QCheckBox* eventlogBox = nullptr;
    QCheckBox* diagnosticsBox = nullptr;
    QCheckBox* pauseBox = nullptr;

    // The chosen CLI prefix entries (kept apart from the lists: a preset
    // whose prefix matches no entry leaves the index as it was).
    int commandIndex = 8;
    int sCommandIndex = 8;

    QWidget* loginTab = nullptr;
    QWidget* specialTab = nullptr;
    QWidget* tweakingTab = nullptr;

Q_SIGNALS:
    // A monitored item or the event-log box changed: pages may show or hide.
    void itemsChanged();
    void loginPortChanged(const QString& port);
    void specialPortChanged(const QString& port);

private:
    QWidget* buildLoginPage();
    QWidget* buildSpecialPage();
    QWidget* buildGraphsPage();
    QWidget* buildOptionsPage();
    QWidget* buildMiscPage();
};

} // namespace lumaret
