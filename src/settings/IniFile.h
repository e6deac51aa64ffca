// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// INI text as the settings file keeps it: sections and keys match without
// regard to letter case. Whatever the program does not rewrite (sections of
// other programs, their comments, blank lines and duplicate keys, lines before
// the first section, bytes in another encoding) goes back to the file as it
// was read, byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumaret {

class IniFile {
public:
    // Anything larger is not a settings file of ours; only its first part is
    // read, and the file is never rewritten from that part.
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    // Loads the whole file; a missing or unreadable file is an empty one.
    bool load(const QString& fileName);
    void parse(const QByteArray& bytes);
    void parse(const QString& text) { parse(text.toUtf8()); }
    // The file was larger than kMaxBytes: save() refuses to cut it.
    bool tooLarge() const { return tooLarge_; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // A flag is true exactly when its first character is the digit 1.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void eraseSection(const QString& section);
    // Moves a section, unchanged, to the end of the file (where a rewritten
    // one would stand); nothing when there is none.
    void moveSectionToEnd(const QString& section);
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    QByteArray bytes() const;
    // Replaces the file atomically, readable by its owner only; false (with
    // the reason in *error) when it could not be written.
    bool save(const QString& fileName, QString* error = nullptr) const;

private:
    // A line as read is written back as it was (raw) until its value is
    // changed. A line that is no setting (comment, blank line) has an empty
    // key.
    struct Entry {
        QString key;
        QString value;
        QByteArray raw;     // the line as read, without its line break
        QByteArray encoded; // the value's bytes, for a line written here
        bool fromFile = false;
    };
    struct Section {
        QString name;
        QByteArray rawHeader;
        std::vector<Entry> entries;
        bool fromFile = false;
        bool preamble = false; // the lines before the first section
    };
    Section& findOrAdd(const QString& section);
    // Sections of one name (a file may repeat a header) read as one.
    static const Entry* findEntry(const std::vector<Section>& sections, const QString& section,
                                  const QString& key);
    // The bytes a value is written with: as it was read when the file held
    // this same value under this key (a password in an older program's
    // encoding stays as it was), else UTF-8.
    QByteArray encodedValue(const QString& section, const QString& key, const QString& value) const;

    std::vector<Section> sections_;
    // Sections as read before they were erased, for encodedValue.
    std::vector<Section> erased_;
    bool bom_ = false;
    bool tooLarge_ = false;
};

} // namespace lumaret
