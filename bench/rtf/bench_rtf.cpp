// Opening a large RTF document against putting the same text into a
// document as plain text, both measured in this run: time and the memory the
// load takes (the peak resident size above what the process held before),
// for documents of 20 MB and 200 MB. Each load runs in a process of its own,
// the kinds taking turns, and the medians are compared.
//
//   bench_rtf [runs [MB ...]]   both documents, RUNS loads of each kind (3),
//                               of each size in megabytes (20 and 200)
//   bench_rtf --load KIND FILE  one load in this process; prints "ms bytes"
#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

enum class Style { WordProcessor, EveryParagraphFormatted };

// One paragraph as RTF and as the plain text it holds.
// WordProcessor: as word processors write a letter: every paragraph and run
// with its full set of control words, most of which change nothing shown,
// a bold word in every fifth paragraph. EveryParagraphFormatted: bold,
// italic and coloured words in every paragraph, six changes of format each.
void AppendParagraph(Style style, int i, QByteArray& rtf, QByteArray& text)
{
    const QByteArray n = QByteArray::number(i);
    if (style == Style::EveryParagraphFormatted) {
        rtf += "\\pard\\sa200\\f0\\fs22 Paragraph " + n
               + " with \\b bold\\b0 , \\i italic\\i0 , {\\cf1 red} and caf\\'e9 text, "
                 "\\u8364\\'80 and some more words to make a line of ordinary length.\\par\n";
        text += "Paragraph " + n
                + " with bold, italic, red and caf\xC3\xA9 text, \xE2\x82\xAC and some more words to make a line of "
                  "ordinary length.\n";
        return;
    }
    const char* run = "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid4723 ";
    rtf += "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\aspalpha"
           "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 "
           "\\fs22\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 ";
    rtf += run + ("Paragraph " + n + " of an ordinary letter, with caf\\'e9 and \\u8364\\'80 and some");
    text += "Paragraph " + n + " of an ordinary letter, with caf\xC3\xA9 and \xE2\x82\xAC and some";
    if (i % 5 == 0) {
        rtf += QByteArray("}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\b\\insrsid4723  bold}") + run;
        text += " bold";
    }
    rtf += " more words to make a line of ordinary length.}\\par\n";
    text += " more words to make a line of ordinary length.\n";
}

// Paragraphs of STYLE, written as RTF and as the plain text it holds,
// until the RTF reaches MEGABYTES.
void WriteDocuments(Style style, int megabytes, const QString& rtfPath, const QString& textPath)
{
    QFile rtf(rtfPath), text(textPath);
    if (!rtf.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
        qFatal("cannot write the documents");
    rtf.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
              "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}\n");
    const qint64 target = qint64(megabytes) * 1024 * 1024;
    QByteArray r, t;
    for (int i = 0; rtf.size() + r.size() < target; ++i) {
        AppendParagraph(style, i, r, t);
        if (r.size() > (1 << 20)) {
            rtf.write(r);
            text.write(t);
            r.clear();
            t.clear();
        }
    }
    rtf.write(r + "}");
    text.write(t);
}

qint64 StatusValue(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// One load: "rtf" and "text" open the file as Open does, "set" puts the
// file's text, decoded beforehand, into the document as plain text.
int LoadOnce(const QString& kind, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    QByteArray bytes = f.readAll();
    QString text;
    if (kind == QLatin1String("set")) {
        text = verbolo::DecodePlainText(bytes);
        bytes = QByteArray();
    }
    QTextDocument doc;
    // Forget the peak of the preparation.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = StatusValue("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    if (kind == QLatin1String("set"))
        doc.setPlainText(text);
    else if (kind == QLatin1String("parse"))
        verbolo::ReadRtf(bytes, [](const verbolo::RtfParagraph&) { return true; });
    else
        verbolo::ReplaceDocumentContent(&doc, bytes);
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 peak = StatusValue("VmHWM:");
    std::printf("%.1f %lld %d\n", ms, static_cast<long long>(peak - before), doc.blockCount());
    return 0;
}

struct Sample {
    double ms = 0;
    double bytes = 0;
};

Sample RunChild(const QString& kind, const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), kind, path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("load failed: %s", qPrintable(kind));
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble()};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--load"))
        return LoadOnce(args.at(2), args.at(3));
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    std::vector<int> sizes;
    for (qsizetype i = 2; i < args.size(); ++i)
        sizes.push_back(std::max(1, args.at(i).toInt()));
    if (sizes.empty())
        sizes = {20, 200};

    QTemporaryDir dir;
    std::printf("%-8s %-26s %10s %10s %8s %8s\n", "size", "load", "ms", "MB", "time x", "memory x");
    const struct {
        Style style;
        const char* title;
    } styles[] = {{Style::WordProcessor, "as a word processor writes a letter"},
                  {Style::EveryParagraphFormatted, "six changes of format in every paragraph"}};
    for (const auto& style : styles) {
        for (int megabytes : sizes) {
            const QString rtf = dir.filePath(QStringLiteral("doc.rtf"));
            const QString txt = dir.filePath(QStringLiteral("doc.txt"));
            WriteDocuments(style.style, megabytes, rtf, txt);
            std::printf("%d MB, %s (%lld MB of text)\n", megabytes, style.title,
                        static_cast<long long>(QFileInfo(txt).size() >> 20));
            const struct {
                const char* kind;
                const char* title;
                const QString& path;
            } loads[] = {
                {"set", "plain text into document", txt},
                {"text", "open as plain text file", txt},
                {"rtf", "open RTF", rtf},
                {"parse", "read RTF, no document", rtf},
            };
            constexpr int kinds = 4;
            std::vector<double> ms[kinds], mem[kinds];
            for (int r = 0; r < runs; ++r)
                for (int k = 0; k < kinds; ++k) {
                    const Sample s = RunChild(QString::fromLatin1(loads[k].kind), loads[k].path);
                    ms[k].push_back(s.ms);
                    mem[k].push_back(s.bytes);
                }
            const double baseMs = Median(ms[0]), baseMem = Median(mem[0]);
            for (int k = 0; k < kinds; ++k)
                std::printf("%5d MB %-26s %10.0f %10.0f %8.2f %8.2f   (ms %.0f..%.0f)\n", megabytes, loads[k].title,
                            Median(ms[k]), Median(mem[k]) / 1048576.0, Median(ms[k]) / baseMs, Median(mem[k]) / baseMem,
                            *std::min_element(ms[k].begin(), ms[k].end()), *std::max_element(ms[k].begin(), ms[k].end()));
            std::fflush(stdout);
        }
    }
    std::printf("goal: open RTF at most 2 x plain text into document, in time and in memory\n");
    return 0;
}
