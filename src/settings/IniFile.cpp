// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"
#include "core/SaveFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace lumaret {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Files of older programs are often Latin-1: a line that is not UTF-8 is read
// as Latin-1, which is also what the router is sent.
QString decodeLine(QStringDecoder& utf8, const QByteArray& bytes)
{
    utf8.resetState();
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// "[name]" with nothing after it but blanks or a comment.
bool sectionHeader(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(QLatin1Char('['))) {
        return false;
    }
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return false;
    }
    const QString rest = trimmed.mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(';')) && !rest.startsWith(QLatin1Char('#'))) {
        return false;
    }
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool endsWithBlankLine(const QByteArray& out)
{
    if (!out.endsWith('\n')) {
        return false;
    }
    const qsizetype end = out.size() - 1;
    const qsizetype start = out.lastIndexOf('\n', end - 1) + 1;
    for (qsizetype i = start; i < end; ++i) {
        if (out.at(i) != '\r' && !isBlank(out.at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IniFile::load(const QString& fileName)
{
    sections_.clear();
    erased_.clear();
    bom_ = false;
    tooLarge_ = false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = f.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        // What fits is still read, up to its last whole line.
        bytes.truncate(bytes.lastIndexOf('\n', kMaxBytes - 1) + 1);
        parse(bytes);
        tooLarge_ = true;
        return true;
    }
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray& input)
{
    sections_.clear();
    erased_.clear();
    tooLarge_ = false;
    bom_ = input.startsWith(kBom);
    const QByteArray bytes = bom_ ? input.mid(kBom.size()) : input;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Section* current = nullptr;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0) {
            end = bytes.size();
        }
        const QByteArray raw = bytes.mid(pos, end - pos);
        pos = end + 1;
        QString line = decodeLine(utf8, raw);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        QString name;
        if (sectionHeader(trimmed, &name)) {
            // A second header of the same name stays where it is; the reader
            // sees both as one section.
            Section s;
            s.name = name;
            s.rawHeader = raw;
            s.fromFile = true;
            sections_.push_back(std::move(s));
            current = &sections_.back();
            continue;
        }
        if (current == nullptr) {
            Section preamble;
            preamble.preamble = true;
            preamble.fromFile = true;
            sections_.push_back(std::move(preamble));
            current = &sections_.back();
        }
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        const qsizetype eq = comment || current->preamble ? -1 : line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        // Everything after the equals sign is the value, blanks included: a
        // password may begin with one and a prompt ends in one ("Login: ").
        current->entries.push_back({key, key.isEmpty() ? QString() : line.mid(eq + 1), raw, {}, true});
    }
}

IniFile::Section& IniFile::findOrAdd(const QString& section)
{
    // New keys go to the last section of the name.
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        if (!it->preamble && sameName(it->name, section)) {
            return *it;
        }
    }
    Section s;
    s.name = section;
    sections_.push_back(std::move(s));
    return sections_.back();
}

const IniFile::Entry* IniFile::findEntry(const std::vector<Section>& sections, const QString& section,
                                         const QString& key)
{
    // With a key given twice the last one counts.
    const Entry* found = nullptr;
    for (const Section& s : sections) {
        if (s.preamble || !sameName(s.name, section)) {
            continue;
        }
        for (const Entry& e : s.entries) {
            if (!e.key.isEmpty() && sameName(e.key, key)) {
                found = &e;
            }
        }
    }
    return found;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Entry* e = findEntry(sections_, section, key);
    return e ? e->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Entry* e = findEntry(sections_, section, key);
    if (!e) {
        return def;
    }
    bool ok = false;
    const int n = e->value.trimmed().toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Only the first character counts: "1", "10" and "1x" are true, "true"
    // and "2" false. Nothing at all keeps the default.
    const Entry* e = findEntry(sections_, section, key);
    const QString v = e ? e->value.trimmed() : QString();
    if (v.isEmpty()) {
        return def;
    }
    return v.at(0) == QLatin1Char('1');
}

void IniFile::eraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (!it->preamble && sameName(it->name, section)) {
            erased_.push_back(std::move(*it));
            it = sections_.erase(it);
        } else {
            ++it;
        }
    }
}

void IniFile::moveSectionToEnd(const QString& section)
{
    std::vector<Section> moved;
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (!it->preamble && sameName(it->name, section)) {
            moved.push_back(std::move(*it));
            it = sections_.erase(it);
        } else {
            ++it;
        }
    }
    for (Section& s : moved) {
        sections_.push_back(std::move(s));
    }
}

QByteArray IniFile::encodedValue(const QString& section, const QString& key, const QString& value) const
{
    const Entry* e = findEntry(erased_, section, key);
    if (e && e->fromFile && e->value == value) {
        QByteArray raw = e->raw;
        if (raw.endsWith('\r')) {
            raw.chop(1);
        }
        return raw.mid(raw.indexOf('=') + 1);
    }
    return value.toUtf8();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A value is one line; a line break inside it would forge other keys.
    QString clean = value;
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    Entry* found = nullptr;
    for (Section& s : sections_) {
        if (s.preamble || !sameName(s.name, section)) {
            continue;
        }
        for (Entry& e : s.entries) {
            if (!e.key.isEmpty() && sameName(e.key, key)) {
                found = &e;
            }
        }
    }
    if (found) {
        if (found->value != clean) {
            found->value = clean;
            found->encoded = clean.toUtf8();
            found->fromFile = false;
        }
        return;
    }
    findOrAdd(section).entries.push_back({key, clean, {}, encodedValue(section, key, clean), false});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::bytes() const
{
    QByteArray out;
    if (bom_) {
        out += kBom;
    }
    bool previousFromFile = true;
    for (const Section& s : sections_) {
        if (s.preamble) {
            for (const Entry& e : s.entries) {
                out += e.raw + '\n';
            }
            continue;
        }
        // A blank line parts a section written here from its neighbours;
        // sections that stood together in the file stay together.
        if (!out.isEmpty() && out != kBom && !endsWithBlankLine(out) && !(s.fromFile && previousFromFile)) {
            out += '\n';
        }
        out += s.fromFile ? s.rawHeader : QByteArray('[' + s.name.toUtf8() + ']');
        out += '\n';
        for (const Entry& e : s.entries) {
            out += e.fromFile ? e.raw : e.key.toUtf8() + '=' + e.encoded;
            out += '\n';
        }
        if (!s.fromFile) {
            out += '\n';
        }
        previousFromFile = s.fromFile;
    }
    return out;
}

bool IniFile::save(const QString& fileName, QString* error) const
{
    auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    if (tooLarge_) {
        return fail(QStringLiteral("the file is larger than %1 MB and was left as it was")
                        .arg(kMaxBytes / (1024 * 1024)));
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        return fail(f.errorString());
    }
    // The file may hold passwords: owner-only before anything is written.
    // (Where the platform has no such permissions this does what it can.)
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString why = f.errorString();
        f.cancelWriting();
        return fail(why);
    }
    f.write(bytes());
    if (!commitWhole(f)) {
        return fail(f.errorString());
    }
    return true;
}

} // namespace lumaret
