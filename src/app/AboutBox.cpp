// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace lumaret {

namespace {

// The licence address goes through link() like a configured one, so it gets the same escaping and
// reaches the caller's openUrl on a click.
const char* const kLicenceUrl = "https://www.gnu.org/licenses/gpl-3.0.html";

QString link(const QString& href, const QString& caption)
{
    // Both parts are HTML-escaped because the label renders rich text, so an ampersand or quote in
    // a configured address cannot break the anchor; a caption "a&b" shows as written.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), caption.toHtmlEscaped());
}

} // namespace

AboutBox::AboutBox(const AboutFacts& facts, std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About lumaret"));

    // The version is escaped for the same reason as the links: it is shown as rich text.
    QString html = QStringLiteral("<h3>lumaret %1</h3>").arg(facts.version.toHtmlEscaped());
    html += QStringLiteral("<p>A monitor for home DSL lines: it reads the line's figures from the router "
                           "and charts them over time and per tone.</p>");
    html += QStringLiteral("<p>Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later), ") +
            link(QString::fromLatin1(kLicenceUrl), QStringLiteral("full text")) +
            QStringLiteral(". The program comes with no warranty; you may share and change it under that "
                           "licence.</p>");
    html += QStringLiteral("<p>");
    if (!facts.webSite.isEmpty()) {
        html += QStringLiteral("Web site: ") + link(facts.webSite, facts.webSite) + QStringLiteral("<br>");
    }
    if (!facts.updateServer.isEmpty()) {
        html += QStringLiteral("Update server: ") + facts.updateServer.toHtmlEscaped() + QStringLiteral("<br>");
    }
    // With no web site, this note takes that line's place; it closes the paragraph and opens
    // another, so the settings folder still stands in a paragraph of its own.
    if (facts.webSite.isEmpty()) {
        // Say where an address would go, for whoever hosts the help.
        html += QStringLiteral("No help web site is set: its address goes into lumaret.ini as \"Web site\" in "
                               "the [misc] section.</p><p>");
    }
    const QString folder = QDir::toNativeSeparators(facts.settingsFolder);
    // The link target is a file URL built from the folder as given; only the caption uses native
    // separators.
    html += QStringLiteral("Settings folder: ") + link(QUrl::fromLocalFile(facts.settingsFolder).toString(), folder) +
            QStringLiteral("</p>");

    body_ = new QLabel(html);
    body_->setObjectName(QStringLiteral("AboutText"));
    body_->setTextFormat(Qt::RichText);
    body_->setWordWrap(true);
    body_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Every click goes to openUrl rather than to Qt's own handling; the callable is moved into the
    // lambda, which the dialog then holds.
    body_->setOpenExternalLinks(false);
    connect(body_, &QLabel::linkActivated, this,
            [open = std::move(openUrl)](const QString& href) { open(QUrl(href)); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(body_);
    layout->addWidget(buttons);
    // Wide enough for a folder path on one line at most sizes; long ones wrap.
    body_->setMinimumWidth(body_->fontMetrics().averageCharWidth() * 50);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
}

QString AboutBox::text() const
{
    QTextDocument doc;
    doc.setHtml(body_->text());
    // Parsing the label's HTML drops the tags and decodes the escapes, so the result reads as the
    // user sees it.
    return doc.toPlainText();
}

} // namespace lumaret
