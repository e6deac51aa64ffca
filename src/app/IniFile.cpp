#include "app/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace lumaret {

namespace {
// A settings file is a few kilobytes; anything far larger is not ours and is
// not worth reading into memory.
constexpr qint64 kMaxIniBytes = 4 * 1024 * 1024;
} // namespace

bool IniFile::load(const QString& fileName)
{
    sections_.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    parse(QString::fromUtf8(f.read(kMaxIniBytes)));
    return true;
}

void IniFile::parse(const QString& text)
{
    sections_.clear();
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            current = &findOrAdd(trimmed.mid(1, trimmed.size() - 2).trimmed());
            continue;
        }
        if (current == nullptr) {
            continue;
        }
        const qsizetype eq = trimmed.startsWith(QLatin1Char(';')) ? -1 : line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        if (key.isEmpty()) {
            // Comments and stray lines stay where they were.
            current->entries.push_back({QString(), QString(), line});
            continue;
        }
        // Blanks after the equals sign belong to the layout, blanks at the end
        // to the value: prompts such as "Login: " end in one.
        qsizetype start = eq + 1;
        while (start < line.size() &&
               (line.at(start) == QLatin1Char(' ') || line.at(start) == QLatin1Char('\t'))) {
            ++start;
        }
        const QString value = line.mid(start);
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                e.line = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            current->entries.push_back({key, value, line});
        }
    }
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

IniFile::Section& IniFile::findOrAdd(const QString& section)
{
    for (Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            return s;
        }
    }
    sections_.push_back({section, {}});
    return sections_.back();
}

const QString* IniFile::findValue(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s) {
        return nullptr;
    }
    for (const Entry& e : s->entries) {
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            return &e.value;
        }
    }
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const QString* v = findValue(section, key);
    return v ? *v : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString* v = findValue(section, key);
    if (!v) {
        return def;
    }
    bool ok = false;
    const int n = v->trimmed().toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Only the first character counts: "1", "10" and "1x" are true, "true"
    // and "2" false. Nothing at all keeps the default.
    const QString* v = findValue(section, key);
    if (!v || v->trimmed().isEmpty()) {
        return def;
    }
    return v->trimmed().at(0) == QLatin1Char('1');
}

void IniFile::eraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (it->name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.erase(it);
            return;
        }
    }
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A value is one line; a line break inside it would forge other keys.
    QString clean = value;
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    Section& s = findOrAdd(section);
    for (Entry& e : s.entries) {
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            e.line.clear();
            return;
        }
    }
    s.entries.push_back({key, clean, QString()});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::text() const
{
    QString out;
    for (const Section& s : sections_) {
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries) {
            out += e.key.isEmpty() || !e.line.isEmpty() ? e.line : e.key + QLatin1Char('=') + e.value;
            out += QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

bool IniFile::save(const QString& fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The file may hold passwords: owner-only before anything is written.
    // (Where the platform has no such permissions this does what it can.)
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    f.write(text().toUtf8());
    return f.commit();
}

} // namespace lumaret
