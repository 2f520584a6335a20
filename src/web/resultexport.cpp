#include "web/resultexport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace verbolo {

QString TargetCharsetFor(const QString& targetCode)
{
    if (targetCode == QLatin1String("ja"))
        return QStringLiteral("EUC-JP");
    if (targetCode == QLatin1String("ko"))
        return QStringLiteral("EUC-KR");
    if (targetCode == QLatin1String("ru"))
        return QStringLiteral("iso-8859-5");
    if (targetCode == QLatin1String("zh"))
        return QStringLiteral("gb2312");
    static const QStringList latin = {QStringLiteral("it"), QStringLiteral("fr"), QStringLiteral("de"),
                                      QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("pt")};
    if (latin.contains(targetCode))
        return QStringLiteral("iso-8859-1");
    return {};
}

QByteArray ResultTextBytes(QStringView paneText)
{
    QByteArray bytes = paneText.toUtf8();
    bytes.replace('\n', "\r\n");
    return bytes;
}

QByteArray ResultHtmlHeader(const QString& charset)
{
    return "<META content=\"text/html; charset=" + charset.toLatin1() + "\" http-equiv=Content-type>\r\n";
}

namespace {

// Walks the pane text once and writes the page body: runs of characters the
// character set has are converted in one call each; "&", "<", ">", the
// paragraph breaks, Ctrl+Z and the characters the set lacks are handled one
// by one. Whether the set has a character is found out once per character,
// by converting it there and back, and kept in a table.
class BodyWriter {
public:
    explicit BodyWriter(const QString& charset)
    {
        if (!charset.isEmpty()) {
            encoder_ = QStringEncoder(charset.toLatin1().constData());
            probeEncoder_ = QStringEncoder(charset.toLatin1().constData());
            probeDecoder_ = QStringDecoder(charset.toLatin1().constData());
        }
        if (charset.isEmpty() || !encoder_.isValid() || !probeDecoder_.isValid()) {
            // No such set here: the body stays UTF-8, which holds everything.
            encoder_ = QStringEncoder(QStringEncoder::Utf8);
            unicode_ = true;
        }
        kind_.assign(0x10000, Unknown);
        kind_[u'&'] = Escape;
        kind_[u'<'] = Escape;
        kind_[u'>'] = Escape;
        kind_[u'\n'] = Break;
        kind_[0x1A] = End;
        for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
            kind_[c] = Surrogate;
    }

    QByteArray write(QStringView text)
    {
        out_.clear();
        out_.reserve(text.size() + text.size() / 2 + 64);
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            Kind k = Kind(kind_[c]);
            if (k == Unknown)
                k = Kind(kind_[c] = has(QStringView(&p[i], 1)) ? Has : Lacks);
            if (k == Has)
                continue;
            if (k == Surrogate && QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
                if (hasAstral(cp, QStringView(&p[i], 2))) {
                    ++i;
                    continue;
                }
                flush(p, runStart, i);
                appendReference(cp);
                runStart = ++i + 1;
                continue;
            }
            flush(p, runStart, i);
            runStart = i + 1;
            switch (k) {
            case Escape:
                out_.append(c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : "&gt;");
                break;
            case Break:
                out_.append("\r\n");
                break;
            case End:
                return out_;
            case Surrogate:  // a lone half of a pair: no character at all
                appendReference(0xFFFD);
                break;
            default:
                appendReference(c);
                break;
            }
        }
        flush(p, runStart, n);
        return out_;
    }

private:
    enum Kind : quint8 { Unknown, Has, Lacks, Escape, Break, End, Surrogate };

    bool has(QStringView s)
    {
        if (unicode_)
            return true;
        probeEncoder_.resetState();
        const QByteArray bytes = probeEncoder_.encode(s);
        if (probeEncoder_.hasError() || bytes.isEmpty())
            return false;
        probeDecoder_.resetState();
        const QString back = probeDecoder_.decode(bytes);
        return !probeDecoder_.hasError() && back == s;
    }

    bool hasAstral(char32_t cp, QStringView pair)
    {
        auto it = astral_.constFind(cp);
        if (it == astral_.constEnd())
            it = astral_.insert(cp, has(pair));
        return it.value();
    }

    void flush(const char16_t* p, qsizetype from, qsizetype to)
    {
        if (to <= from)
            return;
        const QStringView run(p + from, to - from);
        const qsizetype at = out_.size();
        out_.resize(at + encoder_.requiredSpace(run.size()));
        char* end = encoder_.appendToBuffer(out_.data() + at, run);
        out_.resize(end - out_.constData());
    }

    void appendReference(char32_t cp)
    {
        out_.append("&#");
        out_.append(QByteArray::number(uint(cp)));
        out_.append(';');
    }

    QStringEncoder encoder_;
    QStringEncoder probeEncoder_;
    QStringDecoder probeDecoder_;
    bool unicode_ = false;
    std::vector<quint8> kind_;
    QHash<char32_t, bool> astral_;
    QByteArray out_;
};

} // namespace

QByteArray ResultHtmlBody(QStringView paneText, const QString& charset)
{
    BodyWriter writer(charset);
    return writer.write(paneText);
}

QByteArray ResultHtmlBytes(QStringView paneText, const QString& charset)
{
    return ResultHtmlHeader(charset) + ResultHtmlBody(paneText, charset);
}

ResultExport::ResultExport(QString directory) : directory_(std::move(directory)) {}

QString ResultExport::textPath() const { return QDir(directory_).filePath(textFileName()); }
QString ResultExport::htmlPath() const { return QDir(directory_).filePath(htmlFileName()); }

bool ResultExport::write(QStringView paneText, const QString& charset)
{
    error_.clear();
    if (!writeFile(textPath(), {}, ResultTextBytes(paneText)))
        return false;
    return writeFile(htmlPath(), ResultHtmlHeader(charset), ResultHtmlBody(paneText, charset));
}

bool ResultExport::writeFile(const QString& path, const QByteArray& head, const QByteArray& bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    const bool written = file.write(head) == head.size() && file.write(bytes) == bytes.size() && file.flush();
    if (!written || file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        file.close();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

} // namespace verbolo
