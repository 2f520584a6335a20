#pragma once
// A small INI file reader and writer with the rules of the Windows profile
// functions: section and key names are matched without regard to case, blanks
// inside key names belong to the name, values are trimmed and may be quoted,
// and at most 2047 characters of a value are read. Writing a value changes
// only its own line, so every other section, key and comment stays as it was;
// saving replaces the file atomically.

#include <QByteArray>
#include <QList>
#include <QString>

namespace verbolo {

class IniFile {
public:
    static constexpr int MaxValueLength = 2047;

    IniFile() = default;

    // Reads the file. A missing file is an empty profile and not an error;
    // a file that exists but cannot be read returns false with the reason.
    bool load(const QString& path, QString* error = nullptr);
    void loadFromBytes(const QByteArray& bytes);

    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const { return findSection(section) >= 0; }
    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Every key of a section, in file order, with its value as read.
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Drops each heading of the section and every line up to the next
    // heading (its keys and the comments among them); at the end of the
    // file, the blank lines before it too.
    void removeSection(const QString& section);

    QByteArray toBytes() const;
    // Writes the whole profile to a temporary file beside PATH and renames it
    // over PATH, creating the folder first. On failure the old file is intact
    // and ERROR holds "Unable to write to PATH" with the system's reason.
    bool save(const QString& path, QString* error = nullptr) const;

    // Integer reading of the profile: decimal, or hexadecimal after "0x",
    // "0X" or "$", with an optional sign. Anything else gives DEF.
    static int parseInteger(const QString& text, int def, bool* ok = nullptr);

private:
    struct Line {
        QByteArray raw;     // the line as it is in the file, without its end
        QString section;    // set on a "[section]" line
        QString key;        // set on a "key=value" line
        bool isSection = false;
        bool isKey = false;
    };
    int findSection(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    static Line parseLine(const QByteArray& raw);
    static QString valueOf(const QByteArray& raw);

    QList<Line> lines_;
    QByteArray eol_ = "\n";
    bool hasBom_ = false;
};

} // namespace verbolo
