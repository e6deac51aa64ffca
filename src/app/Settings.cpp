// Reading lumaret.ini into the controls. Every key name lives here.

#include "app/IniFile.h"
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace lumaret {

void MainWindow::readSettings()
{
    IniFile ini;
    ini.load(iniPath());
    ConfigPages& p = *pages_;
    const QString login = QStringLiteral("login");
    p.ipEdit->setText(ini.readString(login, QStringLiteral("IPaddress"), QString()));
    p.nameEdit->setText(ini.readString(login, QStringLiteral("Telnetname"), QString()));
    p.passwordEdit->setText(ini.readString(login, QStringLiteral("Telnetpassword"), QString()));
    p.secondStage->setChecked(ini.readBool(login, QStringLiteral("Usesecondstage"), false));
    p.shellCommand->setText(ini.readString(login, QStringLiteral("Shelltext"), QStringLiteral("sh")));
    p.portEdit->setText(ini.readString(login, QStringLiteral("TelnetPort"), QStringLiteral("23")));
    p.annexM->setChecked(ini.readBool(login, QStringLiteral("Annex M"), false));
    p.thomBox->setChecked(ini.readBool(login, QStringLiteral("Thomson"), false));

    const QString special = QStringLiteral("special login");
    for (size_t n = 0; n < 10; ++n) {
        const QString num = QString::number(n + 1);
        p.promptEdits[n]->setText(ini.readString(special, QStringLiteral("Prompt") + num, QString()));
        p.responseEdits[n]->setText(ini.readString(special, QStringLiteral("Response") + num, QString()));
    }
    p.sIpEdit->setText(ini.readString(special, QStringLiteral("IPAddress"), QString()));
    p.sPortEdit->setText(ini.readString(special, QStringLiteral("TelnetPort"), QStringLiteral("23")));
    p.sAnnexM->setChecked(ini.readBool(special, QStringLiteral("AnnexM"), false));
    p.specialLogin->setChecked(ini.readBool(special, QStringLiteral("Use special"), false));
    p.maxResponse->setValue(ini.readInteger(special, QStringLiteral("Max response"), 10));
    p.insertDelayBox->setChecked(ini.readBool(special, QStringLiteral("Insert delay"), false));
    p.delayTimeEdit->setValue(ini.readInteger(special, QStringLiteral("Delay time"), 100));

    // An index outside the list would select nothing; it is read as "Not
    // configured" so Start asks for the details instead of sending "".
    auto prefixIndex = [&ini](const QString& key) {
        const int i = ini.readInteger(QStringLiteral("stats"), key, kNotConfigured);
        return i >= 0 && i <= kNotConfigured ? i : kNotConfigured;
    };
    p.commandIndex = prefixIndex(QStringLiteral("Commandindex"));
    p.commandBox->setCurrentIndex(p.commandIndex);
    p.sCommandIndex = prefixIndex(QStringLiteral("SCommandindex"));
    p.sCommandBox->setCurrentIndex(p.sCommandIndex);

    const QString graphs = QStringLiteral("graphs");
    // QSpinBox clamps to 15..600 and 1..24, so a stored value out of range
    // becomes the nearest allowed one.
    p.sampleRateEdit->setValue(ini.readInteger(graphs, QStringLiteral("Samplerate"), 30000) / 1000);
    p.timePerPageEdit->setValue(ini.readInteger(graphs, QStringLiteral("Hoursperpage"), 2));
    p.doMargin->setChecked(ini.readBool(graphs, QStringLiteral("ShowSNRmargin"), true));
    p.doBitloading->setChecked(ini.readBool(graphs, QStringLiteral("Showbitloading"), true));
    p.doSNRpertone->setChecked(ini.readBool(graphs, QStringLiteral("ShowSNRpertone"), false));
    p.snrWithBitloading->setChecked(ini.readBool(graphs, QStringLiteral("SNRwithbitloading"), false));
    p.doBitswaps->setChecked(ini.readBool(graphs, QStringLiteral("Bitswaps"), false));
    p.doSwapspermin->setChecked(ini.readBool(graphs, QStringLiteral("Swaps per min"), false));
    p.doSpeed->setChecked(ini.readBool(graphs, QStringLiteral("ShowSpeed"), true));
    p.doCRC->setChecked(ini.readBool(graphs, QStringLiteral("ShowCRC"), false));
    p.doFEC->setChecked(ini.readBool(graphs, QStringLiteral("ShowFEC"), false));
    p.doAverages->setChecked(ini.readBool(graphs, QStringLiteral("ShowAverages"), false));
    p.doStatsperband->setChecked(ini.readBool(graphs, QStringLiteral("ShowStatsPerBand"), false));
    p.doQLN->setChecked(ini.readBool(graphs, QStringLiteral("ShowQLN"), false));
    p.doHlog->setChecked(ini.readBool(graphs, QStringLiteral("ShowHlog"), false));

    const QString misc = QStringLiteral("misc");
    p.eventlogBox->setChecked(ini.readBool(misc, QStringLiteral("ShowEventlog"), false));
    p.diagnosticsBox->setChecked(ini.readBool(misc, QStringLiteral("Diagnostics"), true));
    p.pauseBox->setChecked(ini.readBool(misc, QStringLiteral("Pause on error"), false));

    cycle_->exchange().loginPort = p.portEdit->text().isEmpty() ? QStringLiteral("23") : p.portEdit->text();
    cycle_->exchange().specialPort = p.sPortEdit->text().isEmpty() ? QStringLiteral("23") : p.sPortEdit->text();
}

void MainWindow::writeSettings()
{
    // Filled in with every key by the settings work; until then the file
    // read at start is written back unchanged.
    IniFile ini;
    ini.load(iniPath());
    ini.save(iniPath());
}

} // namespace lumaret
