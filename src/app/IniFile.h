#pragma once
// INI text as the settings file keeps it: sections and keys match without
// regard to letter case; unknown sections are kept so a rewrite does not lose
// them.

#include <QString>
#include <QStringList>
#include <vector>

namespace lumaret {

class IniFile {
public:
    // Loads the whole file; a missing or unreadable file is an empty one.
    bool load(const QString& fileName);
    void parse(const QString& text);

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // A flag is true exactly when its first character is the digit 1.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void eraseSection(const QString& section);
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    QString text() const;
    // Replaces the file atomically, readable by its owner only; false when
    // it could not be written.
    bool save(const QString& fileName) const;

private:
    // A line as read is written back as it was until its value is changed,
    // so sections of other programs survive a rewrite unchanged. A line that
    // is no setting (a comment) has an empty key.
    struct Entry {
        QString key;
        QString value;
        QString line;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* find(const QString& section) const;
    Section& findOrAdd(const QString& section);
    const QString* findValue(const QString& section, const QString& key) const;

    std::vector<Section> sections_;
};

} // namespace lumaret
