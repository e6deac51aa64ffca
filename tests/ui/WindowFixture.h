// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on a settings directory of its own, reopened on the same
// directory to see what a close wrote; messages and questions answered here.

#include "app/MainWindow.h"
#include "settings/PasswordStore.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace lumaret::test {

// A keyring in memory; one that does not answer stands for a headless box.
// A keyring that is slow or refused its unlock prompt says nothing about the
// first reads, yet takes writes.
class FakeKeyring : public PasswordStore {
public:
    bool answers = true;
    int unansweredReads = 0;
    std::map<QString, QString> entries;

    ReadResult read(const QString& key) override
    {
        if (!answers) {
            return {};
        }
        if (unansweredReads > 0) {
            --unansweredReads;
            return {};
        }
        const auto it = entries.find(key);
        if (it == entries.end()) {
            return {Status::NotFound, {}};
        }
        return {Status::Found, it->second};
    }
    bool write(const QString& key, const QString& password) override
    {
        if (!answers) {
            return false;
        }
        if (password.isEmpty()) {
            entries.erase(key);
        } else {
            entries[key] = password;
        }
        return true;
    }
};

struct SettingsWindow {
    QTemporaryDir dir;
    ManualClock clock;
    QStringList messages;
    // The questions asked, as "title: text", and the answer they all get.
    QStringList questions;
    bool answer = true;
    std::shared_ptr<PasswordStore> keyring;
    std::unique_ptr<MainWindow> w;

    explicit SettingsWindow(const QString& ini = {}, std::shared_ptr<PasswordStore> store = nullptr)
        : keyring(std::move(store))
    {
        if (ini.isEmpty()) {
            open();
        } else {
            restart(ini);
        }
    }

    QString programDir() const { return dir.path() + QLatin1Char('/'); }
    QString iniPath() const { return programDir() + QStringLiteral("lumaret.ini"); }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void open()
    {
        AppConfig config;
        config.programDir = programDir();
        config.messageHook = [this](const QString& m) { messages << m; };
        config.questionHook = [this](const QString& title, const QString& text) {
            questions << title + QStringLiteral(": ") + text;
            return answer;
        };
        config.passwordStore = keyring;
        w = std::make_unique<MainWindow>(config, clock);
    }
    // The close writes the file (through the tray menu's Quit, which neither
    // asks nor minimises); the next window reads it.
    void close()
    {
        if (auto* quit = w->findChild<QAction*>(QStringLiteral("QuitItem"))) {
            quit->trigger();
        } else {
            w->close();
        }
    }
    void reopen()
    {
        close();
        w.reset();
        open();
    }
    // Starts over on this settings text, without writing anything.
    void restart(const QString& ini) { restart(ini.toUtf8()); }
    void restart(const QByteArray& ini)
    {
        w.reset();
        QFile f(iniPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ini);
        f.close();
        open();
    }

    template <typename T> T* find(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    bool tabVisible(const char* name) const
    {
        QWidget* page = find<QWidget>(name);
        for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                return tabs->isTabVisible(tabs->indexOf(page));
            }
        }
        return false;
    }
    QString shownPage(const char* pageControl) const
    {
        return find<QTabWidget>(pageControl)->currentWidget()->objectName();
    }
};

} // namespace lumaret::test
