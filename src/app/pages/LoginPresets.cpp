// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/LoginPresets.h"

#include "app/ListChoice.h"
#include "app/MainWindow.h"
#include "app/pages/ConfigPages.h"
#include "settings/ProgramDir.h"
#include "update/Version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>

namespace lumaret {

PresetData loadPresetData(const QString& programDir, bool demo)
{
    PresetData data;
    const QString routers = dataFilePath(programDir, QStringLiteral("routers.dat"));
    if (!routers.isEmpty()) {
        data.routers = readRouterPresetFile(routers);
    }
    // The simulated router answers only inside the demo; anywhere else its
    // preset would lead a user to a login that cannot work.
    if (!demo) {
        std::erase_if(data.routers.presets, [](const RouterPreset& p) {
            return p.maker == QLatin1String("lumaret") && p.model == QLatin1String("routersim");
        });
    }
    QFile builtIn(dataFilePath(programDir, QStringLiteral("builtin-logins.ini")));
    // A few presets; reading stops at 64 KB so that a wrong file cannot
    // fill memory.
    constexpr qint64 kMaxBytes = 64 * 1024;
    if (builtIn.open(QIODevice::ReadOnly)) {
        data.builtIn = parseSpecialPresets(builtIn.read(kMaxBytes));
    }
    return data;
}

std::function<void(const QString&)> presetMessages(const AppConfig& config, QWidget* window)
{
    if (config.messageHook) {
        return config.messageHook;
    }
    return [window](const QString& text) { QMessageBox::warning(window, windowCaption(), text); };
}

LoginPresets::LoginPresets(ConfigPages& pages, PresetData data,
                           const std::function<void(const QString&)>& tell, QObject* parent)
    : QObject(parent), pages_(pages), data_(std::move(data))
{
    const bool listed = data_.routers.status == RouterPresetFile::Status::Read;
    if (listed) {
        pages_.routerBox->addItems(routerBoxEntries(data_.routers.presets));
    }
    // The built-in presets are offered whether or not a routers.dat exists.
    if (listed || !data_.builtIn.empty()) {
        pages_.sRouterBox->addItems(sRouterBoxEntries(data_.builtIn, data_.routers.presets, listed));
    }
    if (data_.routers.status == RouterPresetFile::Status::Unreadable) {
        tell(QStringLiteral("Unable to read data from file \"routers.dat\""));
    }
    // Presets put passwords into the Special login page's rows: a response to
    // a password prompt is masked like the Login page's password, and row 2
    // (always the login password) whatever its prompt says.
    for (size_t n = 0; n < pages_.promptEdits.size(); ++n) {
        QLineEdit* response = pages_.responseEdits[n];
        auto mask = [response, n](const QString& prompt) {
            const bool secret = n == 1 || prompt.contains(QStringLiteral("password"), Qt::CaseInsensitive);
            response->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
        };
        connect(pages_.promptEdits[n], &QLineEdit::textChanged, response, mask);
        mask(pages_.promptEdits[n]->text());
    }
    // A preset replaces the login details: only a deliberate pick applies one.
    chooseOnlyFromOpenList(pages_.routerBox);
    chooseOnlyFromOpenList(pages_.sRouterBox);
    connect(pages_.routerBox, &QComboBox::activated, this, &LoginPresets::routerBoxChange);
    connect(pages_.sRouterBox, &QComboBox::activated, this, &LoginPresets::sRouterBoxChange);
}

void LoginPresets::routerBoxChange(int index)
{
    ConfigPages& p = pages_;
    const LoginChoice c = chooseLoginPreset(data_.routers.presets, index, p.routerBox->itemText(index));
    if (c.record) {
        const RouterPreset& r = *c.record;
        p.ipEdit->setText(r.address);
        p.nameEdit->setText(r.loginName);
        p.passwordEdit->setText(r.password);
        p.portEdit->setText(QStringLiteral("23"));
        p.secondStage->setChecked(r.needsShellCommand);
        p.shellCommand->setText(r.shellCommand);
        p.commandBox->setCurrentIndex(c.prefix.shown);
        if (c.prefix.index) {
            p.commandIndex = *c.prefix.index;
        }
    }
    p.thomBox->setChecked(c.thomson);
}

void LoginPresets::sRouterBoxChange(int index)
{
    ConfigPages& p = pages_;
    const auto c = chooseSpecialPreset(data_.builtIn, data_.routers.presets, index);
    if (!c) {
        return;
    }
    for (size_t n = 0; n < p.promptEdits.size(); ++n) {
        p.promptEdits[n]->setText(c->prompts[n]);
        p.responseEdits[n]->setText(c->responses[n]);
    }
    p.sIpEdit->setText(c->address);
    p.sPortEdit->setText(QStringLiteral("23"));
    p.sCommandBox->setCurrentIndex(c->prefix.shown);
    if (c->prefix.index) {
        p.sCommandIndex = *c->prefix.index;
    }
}

} // namespace lumaret
