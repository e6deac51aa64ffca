// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/RouterPresets.h"

#include "sampling/SamplingCycle.h"

#include <QFile>
#include <algorithm>

namespace lumaret {

namespace {

// A line break inside a name or password would type a second line at the
// router's prompt: a command the user never saw in the box. Control
// characters (C0, DEL and C1) are therefore not part of any preset text.
bool typeable(char16_t c)
{
    return c >= 0x20 && !(c >= 0x7F && c < 0xA0);
}

QString typeableOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (typeable(c.unicode())) {
            out += c;
        }
    }
    return out;
}

// A length byte, then `capacity` 8-bit characters. A length past the slot
// is taken as the whole slot: the characters are there, only the count lies.
QString field(QByteArrayView record, qsizetype at, qsizetype capacity)
{
    const qsizetype used = std::min<qsizetype>(static_cast<unsigned char>(record[at]), capacity);
    return typeableOnly(QString::fromLatin1(record.sliced(at + 1, used)));
}

RouterPreset parseRecord(QByteArrayView r)
{
    RouterPreset p;
    p.maker = field(r, 0, 16);
    p.model = field(r, 17, 16);
    p.address = field(r, 34, 16);
    p.loginName = field(r, 51, 16);
    p.password = field(r, 68, 16);
    p.needsShellCommand = r[85] != 0;
    p.shellCommand = field(r, 86, 8);
    p.cliPrefix = field(r, 95, 10);
    return p;
}

const QString& selectRouterModel()
{
    static const QString text = QStringLiteral("Select router model");
    return text;
}

} // namespace

std::vector<RouterPreset> parseRouterPresets(QByteArrayView bytes)
{
    const qsizetype count = std::min<qsizetype>(bytes.size() / kRouterRecordSize, kMaxRouterPresets);
    std::vector<RouterPreset> out;
    out.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        out.push_back(parseRecord(bytes.sliced(i * kRouterRecordSize, kRouterRecordSize)));
    }
    return out;
}

RouterPresetFile readRouterPresetFile(const QString& path)
{
    RouterPresetFile result;
    if (!QFile::exists(path)) {
        return result;
    }
    QFile f(path);
    // More than 50 records are never used: reading stops there, so a huge
    // file costs nothing.
    constexpr qint64 kMaxBytes = kRouterRecordSize * kMaxRouterPresets;
    if (!f.open(QIODevice::ReadOnly)) {
        result.status = RouterPresetFile::Status::Unreadable;
        return result;
    }
    const QByteArray bytes = f.read(kMaxBytes);
    if (f.error() != QFileDevice::NoError) {
        result.status = RouterPresetFile::Status::Unreadable;
        return result;
    }
    result.status = RouterPresetFile::Status::Read;
    result.presets = parseRouterPresets(bytes);
    return result;
}

std::vector<SpecialPreset> parseSpecialPresets(QByteArrayView text)
{
    std::vector<SpecialPreset> out;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            out.emplace_back();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || out.empty()) {
            continue;
        }
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // Quotes keep a value's blanks: some routers' prompts end in one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        value = typeableOnly(value).left(kSpecialPresetTextMax);
        SpecialPreset& p = out.back();
        if (key == QLatin1String("maker")) {
            p.maker = value;
        } else if (key == QLatin1String("model")) {
            p.model = value;
        } else if (key == QLatin1String("address")) {
            p.address = value;
        } else if (key == QLatin1String("cliprefix")) {
            p.cliPrefix = value;
        } else {
            for (const bool prompt : {true, false}) {
                const QLatin1String word = prompt ? QLatin1String("prompt") : QLatin1String("response");
                if (!key.startsWith(word)) {
                    continue;
                }
                bool ok = false;
                const int row = key.mid(word.size()).toInt(&ok);
                if (ok && row >= 1 && row <= 10) {
                    (prompt ? p.prompts : p.responses)[static_cast<size_t>(row - 1)] = value;
                }
            }
        }
    }
    return out;
}

QString presetEntry(const QString& maker, const QString& model)
{
    return maker + QLatin1Char(' ') + model;
}

QStringList routerBoxEntries(const std::vector<RouterPreset>& records)
{
    QStringList entries{selectRouterModel()};
    for (const RouterPreset& r : records) {
        entries << presetEntry(r.maker, r.model);
    }
    return entries;
}

QStringList sRouterBoxEntries(const std::vector<SpecialPreset>& builtIn,
                              const std::vector<RouterPreset>& records, bool recordsListed)
{
    QStringList entries{selectRouterModel()};
    for (const SpecialPreset& p : builtIn) {
        entries << presetEntry(p.maker, p.model);
    }
    if (recordsListed) {
        entries << QStringLiteral("-----------------");
        for (const RouterPreset& r : records) {
            entries << presetEntry(r.maker, r.model);
        }
    }
    return entries;
}

PrefixChoice choosePrefix(const QString& prefix, int fallback)
{
    if (prefix.isEmpty()) {
        return {0, 0};
    }
    const qsizetype j = cliPrefixes().indexOf(prefix);
    if (j < 0) {
        return {fallback, std::nullopt};
    }
    return {static_cast<int>(j), static_cast<int>(j)};
}

LoginChoice chooseLoginPreset(const std::vector<RouterPreset>& records, int index, const QString& entryText)
{
    LoginChoice c;
    if (index > 0 && static_cast<size_t>(index) <= records.size()) {
        c.record = records[static_cast<size_t>(index - 1)];
        c.prefix = choosePrefix(c.record->cliPrefix, 0);
    }
    // Thomson's routers are sold as Technicolor: the maker's name, written as
    // the company writes it, is what marks one.
    c.thomson = entryText.startsWith(QStringLiteral("Technicolor"), Qt::CaseSensitive);
    return c;
}

std::optional<SpecialChoice> chooseSpecialPreset(const std::vector<SpecialPreset>& builtIn,
                                                 const std::vector<RouterPreset>& records, int index)
{
    const int separator = static_cast<int>(builtIn.size()) + 1;
    if (index <= 0 || index == separator) {
        return std::nullopt;
    }
    SpecialChoice c;
    QString prefix;
    if (index < separator) {
        const SpecialPreset& p = builtIn[static_cast<size_t>(index - 1)];
        c.prompts = p.prompts;
        c.responses = p.responses;
        c.address = p.address;
        prefix = p.cliPrefix;
    } else {
        const auto r = static_cast<size_t>(index - separator);
        if (r < 1 || r > records.size()) {
            return std::nullopt;
        }
        const RouterPreset& p = records[r - 1];
        // The special login types the name and the password without waiting
        // for their prompts; ":" and ">" are what every such router shows
        // before them and before its shell command.
        c.prompts[0] = QStringLiteral(":");
        c.responses[0] = p.loginName;
        c.prompts[1] = QStringLiteral(":");
        c.responses[1] = p.password;
        if (p.needsShellCommand) {
            c.prompts[2] = QStringLiteral(">");
            c.responses[2] = p.shellCommand;
        }
        c.address = p.address;
        prefix = p.cliPrefix;
    }
    c.prefix = choosePrefix(prefix, kNotConfigured);
    return c;
}

} // namespace lumaret
