// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small builders shared by the configuration pages: named controls, headings,
// pages that scroll rather than squeeze their captions, directory pickers.

#include "app/ListChoice.h"
#include "app/widgets/KeyFilter.h"
#include "sampling/SamplingCycle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <initializer_list>

namespace lumaret::controls {

template <typename T> T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QCheckBox* checkBox(const char* name, const QString& caption, bool checked = false)
{
    auto* b = named(new QCheckBox(caption), name);
    b->setChecked(checked);
    return b;
}

inline QRadioButton* radioButton(const char* name, const QString& caption)
{
    return named(new QRadioButton(caption), name);
}

inline QLineEdit* lineEdit(const char* name, const QString& text = {})
{
    return named(new QLineEdit(text), name);
}

inline QSpinBox* spinBox(const char* name, int min, int max, int step, int value)
{
    auto* s = named(new QSpinBox, name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

inline QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

// A page whose content keeps its natural size and scrolls when the window is
// smaller, so no caption is ever cut.
inline QScrollArea* scrollPage(const char* name, QWidget* content)
{
    auto* page = named(new QScrollArea, name);
    page->setWidget(content);
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    return page;
}

// The edit with a button beside it that opens the standard folder dialog. The
// chosen folder is written with a trailing separator, as the program
// directory is.
inline QWidget* directoryRow(QLineEdit* edit, const char* buttonName, const QString& title)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* browse = named(new QPushButton(QStringLiteral("...")), buttonName);
    browse->setToolTip(title);
    h->addWidget(edit, 1);
    h->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, edit, [edit, title] {
        QString dir = QFileDialog::getExistingDirectory(edit, title, edit->text());
        if (dir.isEmpty()) {
            return;
        }
        dir = QDir::toNativeSeparators(dir);
        if (!dir.endsWith(QDir::separator())) {
            dir += QDir::separator();
        }
        edit->setText(dir);
    });
    return row;
}

// Address boxes take digits and full stops; port boxes digits only. Only
// typing is filtered: a host name pasted into the box still works.
inline void filterAddress(QLineEdit* e)
{
    installKeyFilter(e, KeyFilterKind::Address);
}

inline void filterPort(QLineEdit* e)
{
    installKeyFilter(e, KeyFilterKind::Port);
}

inline QComboBox* prefixBox(const char* name)
{
    auto* c = named(new QComboBox, name);
    c->addItems(cliPrefixes());
    c->setCurrentIndex(kNotConfigured);
    chooseOnlyFromOpenList(c);
    return c;
}

inline QGroupBox* group(const QString& title, std::initializer_list<QWidget*> widgets)
{
    auto* g = new QGroupBox(title);
    auto* l = new QVBoxLayout(g);
    for (QWidget* w : widgets) {
        l->addWidget(w);
    }
    return g;
}

} // namespace lumaret::controls
