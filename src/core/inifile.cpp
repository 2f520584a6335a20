/*
 * Keeps a profile file as a list of lines, each holding its raw bytes plus, when parsed as such, a
 * section or key name. Reads find the section and then the key case-insensitively and parse the
 * value from the raw bytes on demand. Writes replace or insert whole raw lines, so comments, blank
 * lines, order, line-end style and byte order mark of untouched lines come back unchanged from
 * toBytes. load and loadFromBytes rebuild the list from scratch. save writes through QSaveFile, so
 * the file on disk is replaced only when every byte was written.
 */
#include "core/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace verbolo {

namespace {
QByteArray trimmed(const QByteArray& b) { return b.trimmed(); }

// The text of BYTES as they stand: a leading U+FEFF is part of a value,
// not a byte order mark to drop (as QString::fromUtf8 would).
QString Utf8Text(const QByteArray& bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}
}

IniFile::Line IniFile::parseLine(const QByteArray& raw)
{
    Line line;
    line.raw = raw;
    const QByteArray t = trimmed(raw);
    // A section header's name runs to the first ']', or to the end of the line when there is none;
    // text after the ']' is ignored.
    if (t.startsWith('[')) {
        int close = t.indexOf(']');
        QByteArray name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
        line.isSection = true;
        line.section = Utf8Text(name.trimmed());
        return line;
    }
    // Blank lines and ';' comments stay as plain lines, kept only for their raw text.
    if (t.isEmpty() || t.startsWith(';'))
        return line;
    int eq = t.indexOf('=');
    // No '=' at all, or '=' as the first character (an empty key), also leaves a plain line.
    if (eq <= 0)
        return line;
    line.isKey = true;
    line.key = Utf8Text(t.left(eq).trimmed());
    return line;
}

QString IniFile::valueOf(const QByteArray& raw)
{
    const QByteArray t = trimmed(raw);
    // Only key lines reach here, so an '=' is always found. For example, "  Name = 'a b' " gives a
    // b.
    QByteArray v = t.mid(t.indexOf('=') + 1).trimmed();
    // The profile functions drop one pair of enclosing quotes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    QString s = Utf8Text(v);
    // Values longer than MaxValueLength are cut to that length, as the default in readString is.
    if (s.size() > MaxValueLength)
        s.truncate(MaxValueLength);
    return s;
}

bool IniFile::load(const QString& path, QString* error)
{
    lines_.clear();
    hasBom_ = false;
    // A missing file, or a symbolic link to one, is an empty profile.
    struct stat info;
    // stat follows symbolic links, so a link to a missing file also gives ENOENT. Any other stat
    // failure falls through to open, which reports it.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    loadFromBytes(f.readAll());
    return true;
}

void IniFile::loadFromBytes(const QByteArray& input)
{
    lines_.clear();
    hasBom_ = false;
    QByteArray bytes = input;
    // A byte order mark is kept aside and written back, so that the file
    // keeps its form and its first line its meaning.
    hasBom_ = bytes.startsWith("\xEF\xBB\xBF");
    if (hasBom_)
        bytes.remove(0, 3);
    // A single CRLF anywhere makes every line, old and new, be written back with CRLF.
    eol_ = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const QList<QByteArray> raw = bytes.split('\n');
    for (int i = 0; i < raw.size(); ++i) {
        QByteArray l = raw[i];
        if (l.endsWith('\r'))
            l.chop(1);
        // A final line end leaves an empty last piece that is not a line. So "a\nb\n" gives two
        // lines, and a file without a final line end keeps its last line.
        if (i == raw.size() - 1 && l.isEmpty())
            break; // the text after the final line end
        lines_.append(parseLine(l));
    }
}

int IniFile::findSection(const QString& section) const
{
    // The first header that matches wins, so reads never see a later section with the same name.
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && lines_[i].section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    int s = findSection(section);
    if (s < 0)
        return -1;
    // The search stops at the next header, so a key is found only within its own section.
    for (int i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i)
        if (lines_[i].isKey && lines_[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    int i = findKey(section, key);
    // The default is capped to MaxValueLength just like a stored value.
    if (i < 0)
        return def.left(MaxValueLength);
    return valueOf(lines_[i].raw);
}

int IniFile::parseInteger(const QString& text, int def, bool* okOut)
{
    if (okOut)
        *okOut = false;
    QString s = text;
    if (s.isEmpty())
        return def;
    bool negative = false;
    int pos = 0;
    // An optional sign is accepted before the number.
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        pos = 1;
    }
    int base = 10;
    // Either '$' or a 0x prefix, in any case, selects hexadecimal.
    if (s.mid(pos, 1) == QLatin1String("$")) {
        base = 16;
        pos += 1;
    } else if (s.mid(pos, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        pos += 2;
    }
    const QString digits = s.mid(pos);
    if (digits.isEmpty())
        return def;
    for (QChar c : digits) {
        bool good = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                               : (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
        // The check against 127 rejects non-ASCII digits that isDigit accepts.
        if (!good || c.unicode() > 127)
            return def;
    }
    bool ok = false;
    qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return def;
    qlonglong value;
    if (base == 16) {
        // Hexadecimal covers the full 32 bits, as the profile's reader does.
        if (magnitude > 0xFFFFFFFFull)
            return def;
        // Values above 0x7FFFFFFF wrap to negative, so $FFFFFFFF gives -1.
        value = static_cast<qint32>(static_cast<quint32>(magnitude));
        if (negative)
            value = -value;
    } else {
        // A magnitude up to 2147483648 is let through so that -2147483648 fits; +2147483648 is
        // then rejected below.
        if (magnitude > 2147483648ull)
            return def;
        value = negative ? -static_cast<qlonglong>(magnitude) : static_cast<qlonglong>(magnitude);
        if (value > 2147483647ll)
            return def;
    }
    if (okOut)
        *okOut = true;
    return static_cast<int>(value);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    int i = findKey(section, key);
    if (i < 0)
        return def;
    return parseInteger(valueOf(lines_[i].raw), def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true. A value that is not an integer falls back to DEF.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    int s = findSection(section);
    if (s < 0)
        return out;
    for (int i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i)
        if (lines_[i].isKey)
            out.append({lines_[i].key, valueOf(lines_[i].raw)});
    return out;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line end inside a value would split it into two lines: keep the first.
    QString v = value;
    // Everything from the first CR or LF onward is dropped.
    int cut = v.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (cut >= 0)
        v.truncate(cut);
    Line line;
    line.isKey = true;
    line.key = key;
    line.raw = key.toUtf8() + '=' + v.toUtf8();
    int k = findKey(section, key);
    if (k >= 0) {
        // The existing line keeps its key's spelling, such as its upper or lower case, while its
        // value is replaced.
        line.key = lines_[k].key;
        line.raw = lines_[k].key.toUtf8() + '=' + v.toUtf8();
        lines_[k] = line;
        return;
    }
    int s = findSection(section);
    if (s < 0) {
        // A new section goes at the end of the file, after a blank line unless the list is empty
        // or already ends in a blank line.
        if (!lines_.isEmpty() && !lines_.last().raw.trimmed().isEmpty()) {
            Line blank;
            lines_.append(blank);
        }
        Line head;
        head.isSection = true;
        head.section = section;
        head.raw = '[' + section.toUtf8() + ']';
        lines_.append(head);
        lines_.append(line);
        return;
    }
    // After the section's last key, before any blank lines that end it.
    int insertAt = s + 1;
    for (int i = s + 1; i < lines_.size() && !lines_[i].isSection; ++i)
        if (!lines_[i].raw.trimmed().isEmpty())
            insertAt = i + 1;
    lines_.insert(insertAt, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeSection(const QString& section)
{
    // The search is repeated until no section of that name remains, so duplicate sections are all
    // removed.
    for (int s = findSection(section); s >= 0; s = findSection(section)) {
        int end = s + 1;
        while (end < lines_.size() && !lines_[end].isSection)
            ++end;
        // The blank lines that parted it from the section before go with
        // it when nothing follows; else its own trailing blank lines part
        // the two sections around it.
        int begin = s;
        // Leading blank lines are taken only when the section reaches the end of the list. For
        // example, removing a final [B] after "x=1" and a blank line also drops that blank line.
        while (end == lines_.size() && begin > 0 && lines_[begin - 1].raw.trimmed().isEmpty())
            --begin;
        lines_.remove(begin, end - begin);
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    if (hasBom_)
        out += "\xEF\xBB\xBF";
    for (const Line& l : lines_) {
        out += l.raw;
        // Every line, the last included, gets a line end, so the output always ends with one.
        out += eol_;
    }
    return out;
}

bool IniFile::save(const QString& path, QString* error) const
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Unable to write to %1").arg(shown)
                     + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        return false;
    };
    QFileInfo info(path);
    // Missing parent folders are created before writing.
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    QSaveFile f(path);
    // Unbuffered, so that a write the disk refuses fails here and not in a
    // flush inside commit(), which would not report it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(f.errorString());
    const QByteArray bytes = toBytes();
    if (f.write(bytes) != bytes.size() || f.error() != QFileDevice::NoError) {
        QString reason = f.errorString();
        f.cancelWriting();
        return fail(reason);
    }
    // commit puts the new file in place only after a complete write. On any earlier failure
    // cancelWriting or the failed open leaves the old file untouched.
    if (!f.commit())
        return fail(f.errorString());
    return true;
}

} // namespace verbolo
