// The result export of a 1 MB and a 10 MB target text against two
// yardsticks measured in the same run, turn about: a plain copy of a file of
// the same size (as the system's copy command makes it, in the kernel), and,
// stricter, writing the text's UTF-8 from memory to a file. The export
// writes two files, so the second can never be reached at 1.
//
// The export is ResultExport::write as the Viewer command calls it: both
// files converted from the pane's text and written, the page on a second
// thread while the text file is written on the calling one. Its wall time
// is what the user waits for; its processor time is that of both threads
// together, so on a machine with a free second core it exceeds the wall.
//
// Prints per target language and size the medians of wall time and of
// processor time (user and system, of this process: on a busy machine less
// disturbed by the other work than the clock on the wall), the ratios of the
// medians, and the spread of the per-run ratios. The goal is at most 4
// against the copy, for the Latin-script (Portuguese) and the Japanese
// result above all; the last line gives the worse of the two ratios of each
// and the wall ratios alone.
//
//   bench_export [runs]   RUNS rounds (21)
#include "export/resultexport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace verbolo;

namespace {
// A target text of about TARGETBYTES in UTF-8: paragraphs of the language,
// with the odd "<", ">", "&" and a character its set lacks.
QString MakeText(const QString& paragraph, qsizetype targetBytes)
{
    QString text;
    const qsizetype perParagraph = paragraph.toUtf8().size() + 1;
    text.reserve(targetBytes / perParagraph * (paragraph.size() + 1) + paragraph.size());
    for (qsizetype bytes = 0; bytes < targetBytes; bytes += perParagraph) {
        text += paragraph;
        text += u'\n';
    }
    return text;
}

// Processor time of this process, user and system, in milliseconds.
double CpuMs()
{
    return 1e3 * double(std::clock()) / CLOCKS_PER_SEC;
}

// Copies FROM to TO as the copy command does: in the kernel, falling back
// to reading and writing where the file system cannot.
bool CopyFile(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = in >= 0 && out >= 0;
    bool kernel = ok;
    while (kernel) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            break;
        kernel = n > 0;
    }
    if (ok && !kernel) {
        std::vector<char> buffer(1 << 20);
        ok = ::lseek(in, 0, SEEK_SET) == 0 && ::ftruncate(out, 0) == 0 && ::lseek(out, 0, SEEK_SET) == 0;
        for (ssize_t n; ok && (n = ::read(in, buffer.data(), buffer.size())) != 0;)
            ok = n > 0 && ::write(out, buffer.data(), size_t(n)) == n;
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

struct Series {
    std::vector<double> wall, cpu;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs each job once per round, in turn, RUNS rounds. Before each job, and
// outside its time, FRESH removes the files the jobs write, so that none
// pays for the system's cutting back a file whose pages are still being
// written out.
std::vector<Series> TurnAbout(int runs, const std::vector<std::function<void()>>& jobs,
                              const std::function<void()>& fresh)
{
    std::vector<Series> series(jobs.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t j = 0; j < jobs.size(); ++j) {
            fresh();
            QElapsedTimer t;
            const double cpu = CpuMs();
            t.start();
            jobs[j]();
            series[j].wall.push_back(t.nsecsElapsed() / 1e6);
            series[j].cpu.push_back(CpuMs() - cpu);
        }
    }
    return series;
}

// The smallest and largest of the per-run ratios A/B.
std::pair<double, double> Spread(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    return {*lo, *hi};
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* code;
        bool goal;
        QString paragraph;
    } cases[] = {
        {"Japanese", "ja", true, QString::fromUtf8("これは翻訳の結果です。東京の天気は晴れ、気温は二十五度です。<注> A&B 한</注>")},
        {"Chinese", "zh", false, QString::fromUtf8("这是翻译的结果。北京今天天气晴朗，气温二十五度。<注> A&B 한</注>")},
        {"Korean", "ko", false, QString::fromUtf8("이것은 번역 결과입니다. 서울의 날씨는 맑고 기온은 이십오 도입니다. <주> A&B 日</주>")},
        {"Russian", "ru", false, QString::fromUtf8("Это результат перевода. Погода в Москве ясная, температура двадцать пять градусов. <и> A&B €")},
        {"Portuguese", "pt", true, QString::fromUtf8("Este é o resultado da tradução. O tempo em Lisboa está ensolarado, vinte e cinco graus. <e> A&B €")},
    };
    std::printf("%d runs each, turn about; ms are medians; ratios are of the medians, with the spread of the "
                "per-run ratios\n",
                runs);
    std::printf("%-11s %5s %-17s %-17s %-17s %8s | %-22s %-22s | %-22s %-22s | %s\n", "target", "MB",
                "copy ms wall/cpu", "write ms wall/cpu", "export ms wall/cpu", "first ms", "wall / copy", "cpu / copy",
                "wall / write", "cpu / write", "its 2 writes alone / copy, wall/cpu");
    double worstGoal = 0, worstWall = 0;
    for (const qsizetype megabytes : {1, 10})
    for (const auto& c : cases) {
        const QString text = MakeText(c.paragraph, megabytes * 1024 * 1024);
        const QByteArray bytes = text.toUtf8();
        const QString source = dir.filePath("source.txt");
        QFile sourceFile(source);
        if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
        sourceFile.close();
        ResultExport exporter(dir.path());
        const QString charset = TargetCharsetFor(QString::fromLatin1(c.code));
        const auto fresh = [&] {
            for (const char* name : {"copy.txt", "written.txt", "Result.txt", "Result.htm", "floor.txt", "floor.htm"})
                QFile::remove(dir.filePath(QString::fromLatin1(name)));
        };
        // Once outside the runs, and shown apart: the first export in the
        // program also finds out what the character set holds.
        fresh();
        QElapsedTimer first;
        first.start();
        exporter.write(text, charset);
        const double firstMs = first.nsecsElapsed() / 1e6;
        // For scale: the export's own bytes, already converted, written to
        // two files: the part of the work no conversion can save.
        const QByteArray txt = ResultTextBytes(text);
        const QByteArray htm = ResultHtmlBytes(text, charset);
        const std::vector<Series> s = TurnAbout(
            runs,
            {[&] {
                 if (!CopyFile(source, dir.filePath("copy.txt")))
                     std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
             },
             [&] {
                 QFile f(dir.filePath("written.txt"));
                 if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                     std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
             },
             [&] {
                 if (!exporter.write(text, charset))
                     std::fprintf(stderr, "%s\n", qPrintable(exporter.error()));
             },
             [&] {
                 for (const auto& [name, data] : {std::pair{"floor.txt", &txt}, std::pair{"floor.htm", &htm}}) {
                     QFile f(dir.filePath(QString::fromLatin1(name)));
                     if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*data) != data->size())
                         std::fprintf(stderr, "cannot write %s\n", name);
                 }
             }},
            fresh);
        const Series &copy = s[0], &written = s[1], &exported = s[2], &floor = s[3];
        const auto cell = [](const std::vector<double>& a, const std::vector<double>& b) {
            const auto [lo, hi] = Spread(a, b);
            char line[64];
            std::snprintf(line, sizeof line, "%5.2f (%5.2f..%5.2f)", Median(a) / Median(b), lo, hi);
            return std::string(line);
        };
        std::printf("%-11s %5.1f %7.2f / %-7.2f %7.2f / %-7.2f %7.2f / %-7.2f %8.2f | %-22s %-22s | %-22s %-22s | "
                    "%.2f / %.2f\n",
                    c.name, bytes.size() / 1048576.0, Median(copy.wall), Median(copy.cpu), Median(written.wall),
                    Median(written.cpu), Median(exported.wall), Median(exported.cpu), firstMs,
                    cell(exported.wall, copy.wall).c_str(), cell(exported.cpu, copy.cpu).c_str(),
                    cell(exported.wall, written.wall).c_str(), cell(exported.cpu, written.cpu).c_str(),
                    Median(floor.wall) / Median(copy.wall), Median(floor.cpu) / Median(copy.cpu));
        if (c.goal) {
            worstWall = std::max(worstWall, Median(exported.wall) / Median(copy.wall));
            worstGoal = std::max({worstGoal, worstWall, Median(exported.cpu) / Median(copy.cpu)});
        }
    }
    std::printf("Japanese and Portuguese, worst ratio of medians against the copy (wall or cpu): %.2f, "
                "wall alone: %.2f (goal: at most 4)\n",
                worstGoal, worstWall);
    return 0;
}
