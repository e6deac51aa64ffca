// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preset lists of the Login and Special login pages: filled at start-up
// (before the settings are read, so the stored prefix indexes select entries
// of filled lists), and what choosing an entry puts into the pages. The
// choice itself is worked out by the pure functions of RouterPresets.

#include "sampling/RouterPresets.h"

#include <QObject>
#include <QWidget>
#include <functional>

namespace lumaret {

class ConfigPages;
struct AppConfig;

struct PresetData {
    RouterPresetFile routers;
    std::vector<SpecialPreset> builtIn;
};

// routers.dat and the built-in special-login presets, each where the
// program's data files are found (the settings directory first).
// The demo's own simulated router is left out of the list outside the demo.
PresetData loadPresetData(const QString& programDir, bool demo = false);

// Where the presets' message goes: the tests' hook, else a message box.
std::function<void(const QString&)> presetMessages(const AppConfig& config, QWidget* window);

class LoginPresets : public QObject {
    Q_OBJECT
public:
    // `tell` shows a message the user must act on (an unreadable preset file).
    LoginPresets(ConfigPages& pages, PresetData data, const std::function<void(const QString&)>& tell,
                 QObject* parent = nullptr);

    void routerBoxChange(int index);
    void sRouterBoxChange(int index);

private:
    ConfigPages& pages_;
    PresetData data_;
};

} // namespace lumaret
