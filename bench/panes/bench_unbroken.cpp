// Showing an answer without break opportunities against an ordinary text of
// the same length, in the main window's target pane (shown, with its scroll
// bars), added as the whole-text run adds an answer, laid out and painted:
//
//   xvfb-run -a -s '-screen 0 1280x1024x24' bench_unbroken [kilobytes] [samples]
//
// (default 1024 KB, 3 samples; run it on xcb). The two texts alternate and
// the medians are compared; goal: at most 2.
#include "ui/panes/paneeditor.h"
#include "ui/translate/panetranslationhost.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString Ordinary(qsizetype size)
{
    // Paragraphs of a few hundred characters, words of a few letters.
    static const char* words[] = {"the", "translation", "of", "a", "longer", "paragraph", "reads", "well,"};
    QString s;
    s.reserve(size + 16);
    int i = 0;
    while (s.size() < size) {
        s += QLatin1String(words[i % 8]);
        s += (++i % 60 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    s.truncate(size);
    return s;
}

QString Unbroken(qsizetype size)
{
    QString s(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        s[i] = QLatin1Char(char('a' + i % 26));
    return s;
}

double Show(const QString& text)
{
    QWidget window;
    window.resize(718, 540);
    verbolo::PaneEditor panes(&window, &window);
    panes.layOut(QRect(0, 0, 718, 480));
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    {
        verbolo::PaneTranslationHost host(&panes, &window, {});
        host.appendTargetLine(text);
    }
    QCoreApplication::processEvents();
    panes.target()->document()->documentLayout()->documentSize();
    panes.target()->viewport()->repaint();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const qsizetype size = (argc > 1 ? std::max(1, atoi(argv[1])) : 1024) * qsizetype(1024);
    const int samples = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString ordinary = Ordinary(size), unbroken = Unbroken(size);
    std::vector<double> o, u;
    for (int i = 0; i < samples; ++i) {
        o.push_back(Show(ordinary));
        u.push_back(Show(unbroken));
    }
    std::printf("%lld characters shown in a pane on %s, median of %d\n", (long long)size,
                qPrintable(QGuiApplication::platformName()), samples);
    std::printf("  ordinary text          : %8.1f ms\n", Median(o));
    std::printf("  no break opportunities : %8.1f ms\n", Median(u));
    std::printf("  ratio %.2f   (goal: at most 2)\n", Median(u) / Median(o));
    return 0;
}
