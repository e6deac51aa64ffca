// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page control whose tabs wrap onto more rows instead of scrolling or
// being cut: the window's designed width cannot show all top-level captions on
// one row. The pages stay in the QTabWidget (visibility, current page and
// names work as for any tab widget); its own tab bar is hidden and header()
// shows one button per visible page. Call syncHeader() after changing which
// pages are visible.

#include <QTabWidget>

class QButtonGroup;

namespace lumaret {

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    // Place this above the control.
    QWidget* header() const { return header_; }
    void syncHeader();
    // The keyboard's way through the visible pages: the next one (or the
    // one before, wrapping round), or the n-th from 1 as the header shows
    // them (false when there are fewer).
    void stepPage(int step);
    bool showNthPage(int n);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    QWidget* header_;
    QButtonGroup* buttons_;
};

} // namespace lumaret
