// Opening a large RTF document: reading it and building the pane's document,
// against the baseline of putting the same text into a document as plain
// text, measured in the same run.
#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfreader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

namespace {
QByteArray MakeRtf(int paragraphs, QString* plain)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                     "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\sa200\\f0\\fs22 Paragraph " + QByteArray::number(i)
             + " with \\b bold\\b0 , \\i italic\\i0 , {\\cf1 red} and caf\\'e9 text, "
               "\\u8364\\'80 and some more words to make a line of ordinary length.\\par\n";
        *plain += QStringLiteral("Paragraph %1 with bold, italic, red and café text, € and some more words "
                                 "to make a line of ordinary length.\n").arg(i);
    }
    rtf += "}";
    return rtf;
}

template <typename F>
double Best(F f)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = qMin(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString plain;
    const QByteArray rtf = MakeRtf(20000, &plain);
    const double baseline = Best([&] {
        QTextDocument doc;
        doc.setPlainText(plain);
    });
    const double open = Best([&] {
        QTextDocument doc;
        verbolo::ReplaceDocumentContent(&doc, rtf);
    });
    const double parse = Best([&] { verbolo::ReadRtf(rtf); });
    std::printf("RTF document of %lld bytes, %d paragraphs\n", static_cast<long long>(rtf.size()), 20000);
    std::printf("baseline (plain text into a document): %.1f ms\n", baseline);
    std::printf("read RTF only:                          %.1f ms  ratio %.2f\n", parse, parse / baseline);
    std::printf("open RTF (read and build):              %.1f ms  ratio %.2f\n", open, open / baseline);
    return 0;
}
