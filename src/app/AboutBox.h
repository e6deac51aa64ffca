// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small "About" box of the Help button: the program's name and version,
// its licence, the web addresses it was given, and the folder that holds its
// settings. Every text can be selected and copied; a link goes through the
// window, which says so when no browser could be started.

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;

namespace lumaret {

struct AboutFacts {
    QString version;
    // Empty when not set.
    QString webSite;
    QString updateServer;
    QString settingsFolder;
};

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const AboutFacts& facts, std::function<void(const QUrl&)> openUrl, QWidget* parent = nullptr);

    // All of the box's text, as the user can copy it.
    QString text() const;

private:
    QLabel* body_ = nullptr;
};

} // namespace lumaret
