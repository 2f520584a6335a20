// The cost of the SOAP layer and of the split run against plain HTTP posts,
// each measured here in the same run against the same server:
//   1. one TranslateText call against a raw QNetworkAccessManager POST of the
//      same envelope to the same endpoint, on the loopback peer (goal: ratio
//      at most 1.15);
//   2. the split run of a 300 KB French text of paragraphs of a few hundred
//      characters, in pieces of at most 3000 characters ending at word ends,
//      in the real main window, shown, through the real local service
//      (VerboloService with Apertium, French to Spanish, started here on a
//      free port), against raw posts of the same envelopes to the same
//      service (goal: at most 1.05), with the longest time the event loop
//      went without a turn during the run (a 5 ms timer's longest gap; goal:
//      at most 100 ms). The window sends French to Spanish through English,
//      two calls per piece, the second with the first's answer; the raw
//      posts are those same two envelopes per piece, cut by the window's own
//      rule. Each sample also gives the processor time that the window's
//      process, the display server and the service with its Apertium stages
//      spent during the raw posts and during the run;
//   3. the same kind of run of 1 MB against the loopback peer, which answers
//      at once, for a text of paragraphs and for one paragraph of 1 MB (no
//      goal: it shows what the window itself costs). Each line also gives
//      the time until the target pane has laid out all of it and painted,
//      the same calls through the SOAP layer without the window, and, as a
//      second yardstick, the raw posts plus the time to show the whole
//      translation in a pane of the same size at once.
//
//   bench_soap [samples] [--split-only | --paragraphs | --one-paragraph]
//              [--service-only] [--here] [--peer-on-main-thread]
//
// The benchmark starts a private Xvfb (it finds a free display itself) and
// runs on the xcb platform there, as a desktop would; --here uses the
// display and platform it was started with. Raw posts and runs alternate,
// each with a new window, and the medians of SAMPLES (default 5) compare.
// The peer answers from a thread of its own, as a service answers from a
// process of its own; --peer-on-main-thread has it take turns with the
// window on the window's thread instead. Without VerboloService beside the
// programs, or without Apertium's French to Spanish pair, part 2 says so and
// is left out.
#include "../common/loopwatch.h"
#include "core/languages.h"
#include "core/soap/soapenvelope.h"
#include "core/soap/textservices.h"
#include "core/translationrun.h"
#include "soappeer.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace verbolo;
using namespace verbolo::controls;
using verbolo::test::SoapPeer;

namespace {

class RawPoster {
public:
    explicit RawPoster(const OperationBinding& op) : op_(op) {}
    QByteArray post(const QByteArray& envelope)
    {
        QNetworkRequest request{QUrl(op_.endpoint)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
        request.setRawHeader("SOAPAction", '"' + op_.soapAction.toUtf8() + '"');
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Borland SOAP 1.1"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply* reply = manager_.post(request, envelope);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

private:
    OperationBinding op_;
    QNetworkAccessManager manager_;
};

double ms(qint64 ns) { return double(ns) / 1e6; }

template <class T> double median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

// Starts Xvfb on a display it picks itself (-displayfd) before the
// application object exists; the display goes to DISPLAY.
pid_t StartXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[32] = {};
    qsizetype got = 0;
    while (got < qsizetype(sizeof buffer) - 1) {
        const ssize_t n = read(fds[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0 || std::memchr(buffer, '\n', size_t(got + n)))
            break;
        got += n;
    }
    close(fds[0]);
    const int display = atoi(buffer);
    if (pid < 0 || buffer[0] < '0' || buffer[0] > '9')
        return -1;
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return pid;
}

// Processor time, user and system, in milliseconds, of process PID; with
// CHILDREN, of its running children too (the service's Apertium stages).
double CpuMsOf(pid_t pid, bool children = false)
{
    const auto one = [](const QString& statPath) {
        QFile f(statPath);
        if (!f.open(QIODevice::ReadOnly))
            return 0.0;
        const QByteArray stat = f.readAll();
        // Fields after the command's closing parenthesis: state is the 3rd.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0.0;
        return 1e3 * double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    };
    double total = one(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!children)
        return total;
    // Each thread's children: the service starts its stages from threads.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile c(tasks.filePath(task + QStringLiteral("/children")));
        if (c.open(QIODevice::ReadOnly))
            for (const QByteArray& child : c.readAll().simplified().split(' '))
                if (!child.isEmpty())
                    total += one(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
    }
    return total;
}

pid_t g_xvfb = 0, g_service = 0;

struct CpuUse {
    double self = 0, display = 0, service = 0;
    static CpuUse now()
    {
        return {CpuMsOf(getpid()), g_xvfb > 0 ? CpuMsOf(g_xvfb) : 0.0, g_service > 0 ? CpuMsOf(g_service, true) : 0.0};
    }
    CpuUse operator-(const CpuUse& o) const { return {self - o.self, display - o.display, service - o.service}; }
};

struct Sample {
    CpuUse rawCpu, runCpu;
    qint64 rawNs = 0, callsNs = 0, runNs = 0, laidOutNs = 0, longestGapMs = 0, gapAfterMs = 0, showNs = 0;
    bool exact = false;
    QString target;  // what the target pane held after the run
};

// One split run of TEXT in a new, shown main window, right after raw posts
// of the same envelopes and the same calls through the SOAP layer alone.
Sample SplitRunSample(const QString& ini, const QString& text, const QString& expected,
                      const QList<QByteArray>& envelopes, RawPoster& raw, const std::function<void()>& calls)
{
    MainWindowEnvironment env;
    env.settingsPath = ini;
    env.installLanguage = QStringLiteral("0409");
    TfrmMain window(env);
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Memo1(&window)->setPlainText(text);
    Memo1(&window)->document()->setModified(true);
    // The pane lays its text out once, as after opening a document.
    Memo1(&window)->document()->size();
    QCoreApplication::processEvents();

    Sample s;
    QElapsedTimer clock;
    CpuUse cpu = CpuUse::now();
    clock.start();
    for (const QByteArray& e : envelopes)
        raw.post(e);
    s.rawNs = clock.nsecsElapsed();
    s.rawCpu = CpuUse::now() - cpu;
    clock.start();
    calls();
    s.callsNs = clock.nsecsElapsed();

    verbolo::bench::LoopWatch watch;
    watch.start();
    cpu = CpuUse::now();
    clock.start();
    TransBtn(&window)->click();
    s.runNs = clock.nsecsElapsed();
    s.runCpu = CpuUse::now() - cpu;
    s.longestGapMs = watch.stop();
    // Until the target pane has laid out all it holds, in steps between
    // events, and painted.
    watch.start();
    QCoreApplication::processEvents();
    Memo2(&window)->document()->documentLayout()->documentSize();  // finishes what is left
    Memo2(&window)->viewport()->repaint();
    s.laidOutNs = clock.nsecsElapsed();
    s.gapAfterMs = watch.stop();
    s.target = Memo2(&window)->toPlainText();
    s.exact = s.target == expected;

    // What the pane needs at least: the whole translation put into a pane
    // of the same size at once, laid out and painted.
    QTextEdit pane(&window);
    pane.setGeometry(Memo2(&window)->geometry());
    pane.show();
    QCoreApplication::processEvents();
    clock.start();
    QTextCursor(pane.document()).insertText(s.target);
    pane.document()->documentLayout()->documentSize();
    pane.viewport()->repaint();
    s.showNs = clock.nsecsElapsed();
    window.close();
    return s;
}


// Starts VerboloService from beside the programs on a free loopback port;
// the port, or 0 when it did not start.
quint16 StartService(QProcess& service)
{
    service.setProgram(QStringLiteral(VERBOLO_BIN_DIR "/VerboloService"));
    service.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start();
    if (!service.waitForStarted(5000))
        return 0;
    static const QRegularExpression listening(QStringLiteral("127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray log;
    for (int i = 0; i < 100; ++i) {
        service.waitForReadyRead(100);
        log += service.readAllStandardError();
        const QRegularExpressionMatch m = listening.match(QString::fromUtf8(log));
        if (m.hasMatch()) {
            service.setStandardErrorFile(QProcess::nullDevice());
            return quint16(m.captured(1).toUInt());
        }
    }
    return 0;
}

// Writes a settings file for a split run in pieces of 3000 characters from
// SOURCE to TARGET through the text services DESCRIPTIONS.
void WriteSettings(const QString& path, const QString& source, const QString& target, const QStringList& descriptions)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString s = QStringLiteral("[Settings]\nSrcLang=%1\nDstLang=%2\n[Options]\nMultiThreading=1\n"
                               "MT Quote=3000\nTimeOut=60000\n[Services]\n").arg(source, target);
    for (int i = 1; i <= 3; ++i)
        s += QStringLiteral("TextService%1=%2\n").arg(i).arg(descriptions.value(i - 1));
    f.write(s.toUtf8());
}

// Paragraphs of about 500 characters, as documents come, up to LENGTH
// characters; or, without PARAGRAPHS, one paragraph of that length.
QString FrenchText(qsizetype length, bool paragraphs)
{
    const QString sentences[] = {
        QStringLiteral("Le conseil municipal a vot\u00e9 hier soir le budget de la ville pour l'ann\u00e9e prochaine. "),
        QStringLiteral("Les habitants pourront donner leur avis sur les travaux pr\u00e9vus dans le centre. "),
        QStringLiteral("Une phrase de texte \u00e0 traduire, avec des accents et quelques chiffres comme 2024. "),
        QStringLiteral("La biblioth\u00e8que restera ouverte le dimanche pendant tout l'\u00e9t\u00e9. "),
    };
    QString big;
    for (int n = 1; big.size() < length; ++n)
        big += paragraphs && n % 6 == 0 ? QStringLiteral("Fin du paragraphe.\n") : sentences[n % 4];
    big.truncate(length);
    return big;
}

// TEXT cut into the pieces the window's split run sends: at most 3000
// characters each, ending at word ends.
QStringList Pieces(const QString& text)
{
    QStringList pieces;
    const auto charAt = [&text](qsizetype at) { return text.at(at); };
    for (qsizetype p = 0; p < text.size();) {
        const qsizetype length = SplitPieceLength(charAt, p, text.size(), 3000);
        pieces << text.mid(p, length);
        p += length;
    }
    return pieces;
}

struct Medians {
    double raw = 0, calls = 0, run = 0, laidOut = 0, gap = 0, gapAfter = 0, floor = 0;
    bool exact = true;
};

// SAMPLES split runs of TEXT from SOURCE to TARGET (language codes)
// against raw posts of the envelopes the run posts (for the operation OP)
// and against the same calls through the SOAP layer; EXPECTED, when not
// null, is what the target pane must hold after each. A pair that the window
// sends through English takes two calls per piece, the second with the
// first's answer: the raw posts carry the same two envelopes, the second
// made from an answer fetched before the samples.
Medians SplitRuns(int samples, const QString& ini, const QString& text, const QString& source,
                  const QString& target, const OperationBinding& op, TextServices& services, const QString* expected)
{
    RawPoster raw(op);
    const QStringList pieces = Pieces(text);
    const QStringList route = RoutePair(source, target);
    QList<QByteArray> envelopes;
    for (const QString& piece : pieces) {
        QString input = piece;
        for (qsizetype step = 0; step < route.size(); ++step) {
            envelopes << WriteRpcEnvelope(op, {{"translationmode", route[step]}, {"sourcedata", input}},
                                          ParameterTyping::Untyped);
            if (step + 1 < route.size())
                input = services.TranslateText(1, route[step], input);
        }
    }
    QString translated;
    const auto calls = [&] {
        translated.clear();
        for (const QString& piece : pieces) {
            QString s = piece;
            for (const QString& step : route)
                s = services.TranslateText(1, step, s);
            translated += s;
        }
    };
    std::vector<qint64> rawNs, callsNs, runNs, laidOutNs, gaps, gapsAfter, floorNs;
    Medians m;
    for (int i = 0; i < samples; ++i) {
        // Without a given translation, the run must give what the SOAP
        // layer gave just before it.
        const Sample s = SplitRunSample(ini, text, expected ? *expected : QString(), envelopes, raw, calls);
        rawNs.push_back(s.rawNs);
        callsNs.push_back(s.callsNs);
        runNs.push_back(s.runNs);
        laidOutNs.push_back(s.laidOutNs);
        gaps.push_back(s.longestGapMs);
        gapsAfter.push_back(s.gapAfterMs);
        floorNs.push_back(s.rawNs + s.showNs);
        m.exact = m.exact && (expected ? s.exact : s.target == translated);
        std::fprintf(stderr, "  sample %d: raw %.1f ms, run %.1f ms, laid out %.1f ms, gap %lld ms, after %lld ms; "
                     "processor ms raw / run: window %.0f / %.0f, display %.0f / %.0f, service %.0f / %.0f\n",
                     i + 1, ms(s.rawNs), ms(s.runNs), ms(s.laidOutNs), static_cast<long long>(s.longestGapMs),
                     static_cast<long long>(s.gapAfterMs), s.rawCpu.self, s.runCpu.self, s.rawCpu.display,
                     s.runCpu.display, s.rawCpu.service, s.runCpu.service);
    }
    m.raw = median(rawNs);
    m.calls = median(callsNs);
    m.run = median(runNs);
    m.laidOut = median(laidOutNs);
    m.gap = median(gaps);
    m.gapAfter = median(gapsAfter);
    m.floor = median(floorNs);
    return m;
}

void PrintRuns(const char* title, const Medians& m, const char* goal)
{
    std::printf("  %-22s raw POSTs %7.1f ms | run %7.1f ms, ratio %.3f%s | laid out %7.1f ms, ratio %.3f | longest "
                "event-loop gap %.0f ms during the run, %.0f ms while laying out after it%s\n",
                title, m.raw / 1e6, m.run / 1e6, m.run / m.raw, goal, m.laidOut / 1e6, m.laidOut / m.raw, m.gap,
                m.gapAfter, m.exact ? "" : "  [translation differs]");
    std::printf("  %-22s the same calls through the SOAP layer without the window: %7.1f ms, ratio %.3f\n", "",
                m.calls / 1e6, m.calls / m.raw);
    std::printf("  %-22s raw POSTs + the translation shown in a pane at once: %7.1f ms; the run takes %.3f of that\n",
                "", m.floor / 1e6, m.run / m.floor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool here = false, peerOnMainThread = false, splitOnly = false, withParagraphs = true, withOneParagraph = true,
         withService = true;
    int samples = 5;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--here") == 0)
            here = true;
        else if (qstrcmp(argv[i], "--peer-on-main-thread") == 0)
            peerOnMainThread = true;
        else if (qstrcmp(argv[i], "--split-only") == 0)
            splitOnly = true;
        else if (qstrcmp(argv[i], "--service-only") == 0)
            splitOnly = true, withParagraphs = false, withOneParagraph = false;
        else if (qstrcmp(argv[i], "--paragraphs") == 0)
            splitOnly = true, withOneParagraph = false, withService = false;
        else if (qstrcmp(argv[i], "--one-paragraph") == 0)
            splitOnly = true, withParagraphs = false, withService = false;
        else
            samples = std::max(1, atoi(argv[i]));
    }
    pid_t xvfb = 0;
    if (!here && (g_xvfb = xvfb = StartXvfb()) <= 0) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    int status = 0;
    {
        qunsetenv("http_proxy");
        QApplication app(argc, argv);
        SetMessageHook([](const MessageRequest& r) {
            std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
            return QMessageBox::Ok;
        });

        // The peer answers on a thread of its own, as a service answers
        // from a process of its own: the window's work and the peer's then
        // do not take turns on one thread. --peer-on-main-thread keeps it on
        // the window's thread.
        QThread peerThread;
        auto* peerObject = new SoapPeer;
        if (!peerOnMainThread) {
            peerObject->moveToThread(&peerThread);
            peerThread.start();
        }
        SoapPeer& peer = *peerObject;
        ServicesConfig config;
        for (int i = 1; i <= 3; ++i)
            config.textService[i - 1] = peer.descriptionUrl(i);

        TextServices services(config);
        const OperationBinding op = services.HTTPRIO2.operation(QStringLiteral("BabelFish"));
        RawPoster raw(op);

        // 1. One call against one raw post.
        if (!splitOnly) {
            const QString text = QStringLiteral("Le renard brun et rapide saute par-dessus le chien paresseux.");
            const QByteArray envelope = WriteRpcEnvelope(op, {{"translationmode", "fr_en"}, {"sourcedata", text}},
                                                         ParameterTyping::Untyped);
            for (int i = 0; i < 50; ++i) {  // warm both connections
                services.TranslateText(1, QStringLiteral("fr_en"), text);
                raw.post(envelope);
            }
            // The two kinds alternate call by call and each is summed by its
            // median, so that other load on the machine hits both alike.
            const int calls = 600;
            std::vector<qint64> callNs, rawNs;
            QElapsedTimer clock;
            for (int i = 0; i < calls; ++i) {
                clock.start();
                services.TranslateText(1, QStringLiteral("fr_en"), text);
                callNs.push_back(clock.nsecsElapsed());
                clock.start();
                raw.post(envelope);
                rawNs.push_back(clock.nsecsElapsed());
            }
            const double callMedian = median(callNs), rawMedian = median(rawNs);
            std::printf("TranslateText call: %.3f ms, raw POST: %.3f ms (medians of %d), ratio %.3f (goal <= 1.15)\n",
                        callMedian / 1e6, rawMedian / 1e6, calls, callMedian / rawMedian);
        }

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Verbolo.ini"));

        // 2. The split run of 300 KB through the real local service.
        if (withService) {
            QProcess service;
            const quint16 port = StartService(service);
            g_service = pid_t(service.processId());
            if (port == 0) {
                std::printf("split run through VerboloService: left out, the service did not start\n");
            } else {
                const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
                const QStringList descriptions = {base + QStringLiteral("/sd/BabelFishService.wsdl"),
                                                  base + QStringLiteral("/vx_engine/wsdl.vep?translate.wsdl"),
                                                  base + QStringLiteral("/sd/2001/BabelFishService.wsdl")};
                ServicesConfig real;
                for (int i = 0; i < 3; ++i)
                    real.textService[i] = descriptions[i];
                TextServices realServices(real);
                const OperationBinding realOp = realServices.HTTPRIO2.operation(QStringLiteral("BabelFish"));
                // The first text starts Apertium's chains for the pair.
                QString first = QStringLiteral("Bonjour le monde.");
                for (const QString& step : RoutePair(QStringLiteral("fr"), QStringLiteral("es")))
                    first = realServices.TranslateText(1, step, first);
                if (first.isEmpty() || first == QStringLiteral("Bonjour le monde.")) {
                    std::printf("split run through VerboloService: left out, no French to Spanish translation (%s)\n",
                                qPrintable(first));
                } else {
                    WriteSettings(ini, QStringLiteral("French"), QStringLiteral("Spanish"), descriptions);
                    const QString text = FrenchText(300 * 1024, true);
                    std::printf("split run of 300 KB of French paragraphs through VerboloService with Apertium "
                                "(French to Spanish) in pieces of 3000 characters, window shown, on %s, medians of "
                                "%d\n",
                                qPrintable(QGuiApplication::platformName()), samples);
                    PrintRuns("paragraphs of ~500:",
                              SplitRuns(samples, ini, text, QStringLiteral("fr"), QStringLiteral("es"), realOp, realServices,
                                        nullptr),
                              " (goal <= 1.05; gap goal <= 100 ms)");
                }
                service.terminate();
                service.waitForFinished(5000);
                g_service = 0;
            }
        }

        // 3. The split run of 1 MB against the loopback peer.
        QStringList descriptions;
        for (int i = 1; i <= 3; ++i)
            descriptions << peer.descriptionUrl(i);
        WriteSettings(ini, QStringLiteral("French"), QStringLiteral("English"), descriptions);
        std::printf("split runs of 1 MB against the loopback peer, which answers at once, in pieces of 3000 "
                    "characters, window shown, on %s, medians of %d (no goal)\n",
                    qPrintable(QGuiApplication::platformName()), samples);
        for (const bool paragraphs : {true, false}) {
            if (!(paragraphs ? withParagraphs : withOneParagraph))
                continue;
            const QString big = FrenchText(1024 * 1024, paragraphs);
            QString expected;
            for (const QString& piece : Pieces(big))
                expected += QStringLiteral("fr_en(") + piece + QLatin1Char(')');
            PrintRuns(paragraphs ? "paragraphs of ~500:" : "one paragraph of 1 MB:",
                      SplitRuns(samples, ini, big, QStringLiteral("fr"), QStringLiteral("en"), op, services,
                                &expected), "");
        }
        if (!peer.violations().isEmpty())
            std::printf("peer violations: %s\n", qPrintable(peer.violations().first()));
        if (peerOnMainThread) {
            delete peerObject;
        } else {
            QMetaObject::invokeMethod(peerObject, [peerObject] { delete peerObject; }, Qt::BlockingQueuedConnection);
            peerThread.quit();
            peerThread.wait();
        }
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, &status, 0);
    }
    return 0;
}
