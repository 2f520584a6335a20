// Opening an RTF document against putting the same text into the source
// pane as plain text, both measured in this run, in a shown main window on
// a private Xvfb (xcb), each until the pane has painted: time, the memory
// the load takes (the peak resident size above what the process held
// before) and the longest time the event loop went without a turn while it
// ran (a 5 ms timer's longest gap). The RTF goes through the window's own
// Open (the progress box, the pane not drawn meanwhile); so does the text
// file, as a second line. A stricter pair follows without a window: the
// same loads into a bare text document, against setting its plain text.
// Large documents (from 16 MB) are also opened and cancelled as soon as the
// progress box shows, to give the time from Cancel until the window is back
// and whether the pane kept what it held. Each load runs in a process of its
// own, the kinds taking turns, and the medians are compared.
//
//   bench_rtf [runs [SIZE ...]]  both documents, RUNS loads of each kind
//                                (3), of each SIZE: "100k", "1m", "20m"
//                                (a bare number is megabytes); by default
//                                100 KB and 1 MB (goal: at most 2 x plain
//                                text into the pane), then 20 MB and
//                                200 MB once each (no goal; the window is
//                                to answer within 200 ms)
//   bench_rtf --load KIND FILE   one load in this process; prints
//                                "ms bytes gap-ms cancel-ms kept"
//   bench_rtf --write STYLE SIZE RTF TXT   writes one pair of documents
//                                (STYLE "letter" or "formatted")
#include "../common/loopwatch.h"
#include "../common/privatexvfb.h"
#include "ui/mainwindow.h"
#include "ui/panes/paneeditor.h"
#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfreader.h"
#include "windowcontrols/windowcontrols.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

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
// until the RTF reaches KILOBYTES.
void WriteDocuments(Style style, qint64 kilobytes, const QString& rtfPath, const QString& textPath)
{
    QFile rtf(rtfPath), text(textPath);
    if (!rtf.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
        qFatal("cannot write the documents");
    rtf.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
              "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}\n");
    const qint64 target = kilobytes * 1024;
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

// Forgets the peak resident size of what came before.
qint64 ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    return StatusValue("VmRSS:");
}

// One load into a bare document: "rtf" and "text" read the file as Open
// does, "set" puts the file's text, decoded beforehand, into the document as
// plain text, "parse" only reads the RTF.
int LoadIntoDocument(const QString& kind, const QString& path)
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
    const qint64 before = ResetPeak();
    QElapsedTimer timer;
    timer.start();
    if (kind == QLatin1String("set"))
        doc.setPlainText(text);
    else if (kind == QLatin1String("parse"))
        verbolo::ReadRtf(bytes, [](const verbolo::RtfParagraph&) { return true; });
    else
        verbolo::ReplaceDocumentContent(&doc, bytes);
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %lld 0 0 1\n", ms, static_cast<long long>(StatusValue("VmHWM:") - before));
    return 0;
}

// One load into the source pane of a shown main window, until the pane has
// painted: "pane-set" sets the file's text, decoded beforehand, as the
// pane's plain text; "pane-open" opens the file as the user's Open does;
// "pane-cancel" opens it and presses Cancel in the progress box.
int LoadIntoPane(const QString& kind, const QString& path)
{
    QTemporaryDir dir;
    verbolo::MainWindowEnvironment env;
    env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
    env.installLanguage = QStringLiteral("0409");
    verbolo::TfrmMain window(env);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTextEdit* pane = verbolo::controls::Memo1(&window);
    const QString held = QStringLiteral("What the pane held before.");
    pane->setPlainText(held);
    QString text;
    if (kind == QLatin1String("pane-set")) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        text = verbolo::DecodePlainText(f.readAll());
    }
    QCoreApplication::processEvents();

    // Cancel is pressed as soon as the progress box shows (it shows after a
    // while), half a second into the load at the earliest.
    QElapsedTimer cancelled, sinceStart;
    QTimer canceller;
    if (kind == QLatin1String("pane-cancel")) {
        canceller.setInterval(20);
        QObject::connect(&canceller, &QTimer::timeout, [&] {
            auto* box = window.findChild<QProgressDialog*>(QStringLiteral("OpenProgress"));
            if (box && box->isVisible() && sinceStart.elapsed() >= 500 && !cancelled.isValid()) {
                cancelled.start();
                box->cancel();
            }
        });
        canceller.start();
    }
    const qint64 before = ResetPeak();
    verbolo::bench::LoopWatch watch;
    watch.start();
    QElapsedTimer timer;
    timer.start();
    sinceStart.start();
    if (kind == QLatin1String("pane-set"))
        pane->setPlainText(text);
    else
        window.panes().openSourceFile(path);
    pane->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 gap = watch.stop();
    const double cancelMs = cancelled.isValid() ? cancelled.nsecsElapsed() / 1e6 : 0.0;
    const bool kept = pane->toPlainText() == held;
    std::printf("%.1f %lld %lld %.1f %d\n", ms, static_cast<long long>(StatusValue("VmHWM:") - before),
                static_cast<long long>(gap), cancelMs, kept ? 1 : 0);
    window.close();
    return 0;
}

struct Sample {
    double ms = 0;
    double bytes = 0;
    double gapMs = 0;
    double cancelMs = 0;
    bool kept = false;
};

Sample RunChild(const QString& kind, const QString& path, const QString& display)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (kind.startsWith(QLatin1String("pane-"))) {
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), kind, path});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("load failed: %s", qPrintable(kind));
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble(), parts.value(2).toDouble(),
            parts.value(3).toDouble(), parts.value(4) == "1"};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "100k", "1m", "20" (megabytes): kilobytes, or 0 when not a size.
qint64 SizeInKilobytes(QString arg)
{
    qint64 unit = 1024;
    if (arg.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
        unit = 1, arg.chop(1);
    else if (arg.endsWith(QLatin1Char('m'), Qt::CaseInsensitive))
        arg.chop(1);
    bool ok = false;
    const qint64 n = arg.toLongLong(&ok);
    return ok && n > 0 ? n * unit : 0;
}

QByteArray SizeText(qint64 kilobytes)
{
    return kilobytes % 1024 == 0 ? QByteArray::number(kilobytes / 1024) + " MB"
                                 : QByteArray::number(kilobytes) + " KB";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--load") == 0) {
        if (qstrncmp(argv[2], "pane-", 5) == 0) {
            QApplication app(argc, argv);
            return LoadIntoPane(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
        }
        QGuiApplication app(argc, argv);
        return LoadIntoDocument(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--write")) {
        WriteDocuments(args.at(2) == QLatin1String("formatted") ? Style::EveryParagraphFormatted
                                                                 : Style::WordProcessor,
                       SizeInKilobytes(args.at(3)), args.at(4), args.at(5));
        return 0;
    }
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 3;
    std::vector<qint64> sizes;
    for (qsizetype i = 2; i < args.size(); ++i)
        if (const qint64 kb = SizeInKilobytes(args.at(i)))
            sizes.push_back(kb);
    const bool defaults = sizes.empty();
    if (defaults)
        sizes = {100, 1024, 20 * 1024, 200 * 1024};

    QProcess xvfb;
    QString display;
    if (!verbolo::bench::StartPrivateXvfb(xvfb, &display)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf("%-8s %-34s %9s %8s %8s %8s %8s\n", "size", "load", "ms", "MB", "time x", "memory x", "gap ms");
    const struct {
        Style style;
        const char* title;
    } styles[] = {{Style::WordProcessor, "as a word processor writes a letter"},
                  {Style::EveryParagraphFormatted, "six changes of format in every paragraph"}};
    double worstGoal = 0;
    for (const auto& style : styles) {
        for (const qint64 kilobytes : sizes) {
            const QString rtf = dir.filePath(QStringLiteral("doc.rtf"));
            const QString txt = dir.filePath(QStringLiteral("doc.txt"));
            WriteDocuments(style.style, kilobytes, rtf, txt);
            const QByteArray size = SizeText(kilobytes);
            const bool large = kilobytes >= verbolo::kUndoableDocumentBytes / 1024;
            std::printf("%s, %s (%lld KB of text)\n", size.constData(), style.title,
                        static_cast<long long>(QFileInfo(txt).size() >> 10));
            struct Load {
                const char* kind;
                const char* title;
                const QString& path;
                int base;   // the load it is compared with
            };
            std::vector<Load> loads = {
                {"pane-set", "plain text into the pane", txt, 0},
                {"pane-open", "open RTF into the pane", rtf, 0},
                {"pane-open", "open text file into the pane", txt, 0},
                {"set", "plain text into a document", txt, 3},
                {"rtf", "open RTF into a document", rtf, 3},
                {"parse", "read RTF, no document", rtf, 3},
            };
            if (large)
                loads.push_back({"pane-cancel", "open RTF, Cancel in the box", rtf, 0});
            // The large ones once each by default: a load of 200 MB takes long.
            const int n = defaults && large ? 1 : runs;
            std::vector<std::vector<Sample>> samples(loads.size());
            for (int r = 0; r < n; ++r)
                for (size_t k = 0; k < loads.size(); ++k)
                    samples[k].push_back(RunChild(QString::fromLatin1(loads[k].kind), loads[k].path, display));
            const auto median = [&samples](size_t k, double Sample::*field) {
                std::vector<double> v;
                for (const Sample& x : samples[k])
                    v.push_back(x.*field);
                return Median(v);
            };
            for (size_t k = 0; k < loads.size(); ++k) {
                const double ms = median(k, &Sample::ms), mem = median(k, &Sample::bytes);
                const double baseMs = median(size_t(loads[k].base), &Sample::ms);
                const double baseMem = median(size_t(loads[k].base), &Sample::bytes);
                const bool pane = qstrncmp(loads[k].kind, "pane-", 5) == 0;
                std::printf("%8s %-34s %9.0f %8.0f %8.2f %8.2f %8s", size.constData(), loads[k].title, ms,
                            mem / 1048576.0, ms / baseMs, mem / baseMem,
                            pane ? QByteArray::number(median(k, &Sample::gapMs), 'f', 0).constData() : "");
                if (qstrcmp(loads[k].kind, "pane-cancel") == 0) {
                    bool kept = true;
                    for (const Sample& x : samples[k])
                        kept = kept && x.kept;
                    if (median(k, &Sample::cancelMs) > 0)
                        std::printf("   back %.0f ms after Cancel, the pane %s", median(k, &Sample::cancelMs),
                                    kept ? "as before" : "CHANGED");
                    else
                        std::printf("   (the load ended before Cancel could be pressed)");
                }
                std::printf("\n");
                if (k == 1 && !large)
                    worstGoal = std::max(worstGoal, ms / baseMs);
            }
            std::fflush(stdout);
        }
    }
    std::printf("goal: open RTF of 100 KB and 1 MB at most 2 x plain text into the pane; worst: %.2f\n", worstGoal);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    return 0;
}
