// The result export of a 10 MB target text, against copying the same bytes
// to a file, both measured in this run, turn about, and compared by their
// medians. Prints one ratio per target language, with the spread of the
// runs; the goal is at most 3 (Latin-script and Japanese results above all).
#include "web/resultexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace verbolo;

namespace {
constexpr qsizetype kTargetBytes = 10 * 1024 * 1024;

// A target text of about 10 MB in UTF-8: paragraphs of the language, with
// the odd "<", ">", "&" and a character its set lacks.
QString MakeText(const QString& paragraph)
{
    QString text;
    const qsizetype perParagraph = paragraph.toUtf8().size() + 1;
    text.reserve(kTargetBytes / perParagraph * (paragraph.size() + 1) + paragraph.size());
    for (qsizetype bytes = 0; bytes < kTargetBytes; bytes += perParagraph) {
        text += paragraph;
        text += u'\n';
    }
    return text;
}

// Processor time of this process, user and system, in milliseconds: on a
// busy machine less disturbed by the other work than the clock on the wall.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Times {
    std::vector<double> a, b;        // wall clock
    std::vector<double> cpuA, cpuB;  // processor
};

// Runs both, turn about, RUNS times each. Before each run, and outside its
// time, FRESH removes the files the runs write, so that neither pays for
// the system's cutting back a file whose pages are still being written out.
Times TurnAbout(int runs, const std::function<void()>& a, const std::function<void()>& b,
                const std::function<void()>& fresh)
{
    Times times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        fresh();
        double cpu = CpuMs();
        t.start();
        a();
        times.a.push_back(t.nsecsElapsed() / 1e6);
        times.cpuA.push_back(CpuMs() - cpu);
        fresh();
        cpu = CpuMs();
        t.start();
        b();
        times.b.push_back(t.nsecsElapsed() / 1e6);
        times.cpuB.push_back(CpuMs() - cpu);
    }
    return times;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* code;
        QString paragraph;
    } cases[] = {
        {"Japanese", "ja", QString::fromUtf8("これは翻訳の結果です。東京の天気は晴れ、気温は二十五度です。<注> A&B 한</注>")},
        {"Chinese", "zh", QString::fromUtf8("这是翻译的结果。北京今天天气晴朗，气温二十五度。<注> A&B 한</注>")},
        {"Korean", "ko", QString::fromUtf8("이것은 번역 결과입니다. 서울의 날씨는 맑고 기온은 이십오 도입니다. <주> A&B 日</주>")},
        {"Russian", "ru", QString::fromUtf8("Это результат перевода. Погода в Москве ясная, температура двадцать пять градусов. <и> A&B €")},
        {"Portuguese", "pt", QString::fromUtf8("Este é o resultado da tradução. O tempo em Lisboa está ensolarado, vinte e cinco graus. <e> A&B €")},
    };
    std::printf("%-11s %10s %12s %12s %7s %14s %16s %10s\n", "target", "MB (UTF-8)", "copy ms", "export ms", "ratio",
                "2 writes only", "ratio per run", "cpu ratio");
    double worst = 0;
    for (const auto& c : cases) {
        const QString text = MakeText(c.paragraph);
        const QByteArray bytes = text.toUtf8();
        const QString copyPath = dir.filePath("copy.txt");
        ResultExport exporter(dir.path());
        const QString charset = TargetCharsetFor(QString::fromLatin1(c.code));
        const auto fresh = [&] {
            for (const char* name : {"copy.txt", "Result.txt", "Result.htm", "floor.txt", "floor.htm"})
                QFile::remove(dir.filePath(QString::fromLatin1(name)));
        };
        const Times times = TurnAbout(
            15,
            [&] {
                QFile f(copyPath);
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(copyPath));
            },
            [&] {
                if (!exporter.write(text, charset))
                    std::fprintf(stderr, "%s\n", qPrintable(exporter.error()));
            },
            fresh);
        // For scale: writing the export's own bytes, already converted, to
        // its two files: the part of the work no conversion can save.
        const QByteArray txt = ResultTextBytes(text);
        const QByteArray htm = ResultHtmlBytes(text, charset);
        const Times floorTimes = TurnAbout(
            7,
            [&] {
                for (const auto& [name, data] : {std::pair{"floor.txt", &txt}, std::pair{"floor.htm", &htm}}) {
                    QFile f(dir.filePath(QString::fromLatin1(name)));
                    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*data) != data->size())
                        std::fprintf(stderr, "cannot write %s\n", name);
                }
            },
            [] {}, fresh);
        const double copy = Median(times.a), exported = Median(times.b), floor = Median(floorTimes.a);
        std::vector<double> ratios;
        for (size_t i = 0; i < times.a.size(); ++i)
            ratios.push_back(times.b[i] / times.a[i]);
        std::sort(ratios.begin(), ratios.end());
        const double ratio = exported / copy;
        worst = std::max(worst, ratio);
        const double cpuRatio = Median(times.cpuB) / Median(times.cpuA);
        std::printf("%-11s %10.1f %12.1f %12.1f %7.2f %14.2f %7.2f..%-7.2f %10.2f\n", c.name, bytes.size() / 1048576.0,
                    copy, exported, ratio, floor / copy, ratios.front(), ratios.back(), cpuRatio);
    }
    std::printf("worst ratio of medians: %.2f (goal: at most 3)\n", worst);
    return 0;
}
