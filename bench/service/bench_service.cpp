// VerboloService against Apertium started as a new process for the same
// text, measured in the same run; then the throughput with four concurrent
// clients against one client and against Debian's apertium-apy (started on a
// free loopback port with as many pipelines a pair as the service has chains)
// with the same four clients; then a short text sent while a long one is
// being translated against the same short text alone. Prints its figures:
//   bench_service [calls]
#include "apyprocess.h"

#include <QThread>
#include <QUrlQuery>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <functional>

namespace {

// Wraps TEXT, HTML-escaped so that characters such as < and & cannot break the XML, in a SOAP
// BabelFish request with translation mode fr_es; Client posts the result as the request body.
QByteArray Envelope(const QString& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>fr_es</translationmode><sourcedata>"
        + text.toHtmlEscaped().toUtf8() + "</sourcedata></m:BabelFish></soap:Body></soap:Envelope>";
}

// Sends its texts to apertium-apy's /translate, fr to es, unknown words unmarked.
class ApyClient {
public:
    explicit ApyClient(const QString& base) : m_url(base + QStringLiteral("/translate")) {}
    // Posts without waiting and returns the reply to the caller, who must wait for finished and
    // delete it, as the four-client loop in main does.
    QNetworkReply* send(const QString& text)
    {
        QNetworkRequest request{m_url};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        // The text is percent-encoded because the body is form-urlencoded; an unencoded & or = in
        // the text would split the form fields.
        return m_nam.post(request, "langpair=fra%7Cspa&markUnknown=no&format=txt&q=" + QUrl::toPercentEncoding(text));
    }

private:
    QUrl m_url;
    QNetworkAccessManager m_nam;
};

// Sends SOAP BabelFish requests to /soap/babelfish on the loopback address at PORT, either without
// waiting (send) or blocking until the answer (call).
class Client {
public:
    explicit Client(quint16 port) : m_url(QStringLiteral("http://127.0.0.1:%1/soap/babelfish").arg(port)) {}
    QNetworkReply* send(const QString& text)
    {
        QNetworkRequest request{m_url};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml"));
        request.setRawHeader("SOAPAction", "\"urn:xmethodsBabelFish#BabelFish\"");
        return m_nam.post(request, Envelope(text));
    }
    // Blocks in a local event loop until the reply finishes and counts only HTTP status 200 as
    // success; a reply without a status gives toInt 0 and so false.
    bool call(const QString& text)
    {
        QNetworkReply* reply = send(text);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        reply->deleteLater();
        return ok;
    }

private:
    QUrl m_url;
    QNetworkAccessManager m_nam;
};

// Runs ONCE RUNS times back to back and returns the mean wall time per run in milliseconds; e.g.
// 20 runs taking 400000000 ns in all give 400000000 / 1e6 / 20 = 20 ms.
double MeanMs(int runs, const std::function<bool()>& once)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        // The first failed call ends the program with status 1, so a printed mean only ever comes
        // from calls that all succeeded.
        if (!once()) {
            std::fprintf(stderr, "bench_service: a call failed\n");
            std::exit(1);
        }
    }
    return double(t.nsecsElapsed()) / 1e6 / runs;
}

// Pays the full start-up of a new fr-es pipeline for every text; success needs exit code 0 within
// 60 s and some output.
bool ApertiumProcess(const QString& text)
{
    QProcess p;
    p.start(QStringLiteral("apertium"), {QStringLiteral("-u"), QStringLiteral("fr-es")});
    p.write(text.toUtf8());
    // Closing the write channel ends the input; without it the pipeline would keep waiting for
    // text until the 60 s limit.
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0 && !p.readAllStandardOutput().isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;

    QProcess service;
    service.setProgram(QStringLiteral(VERBOLO_BIN_DIR "/VerboloService"));
    // Port 0 has the service pick a free port, which it reports on standard error.
    service.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    service.start();
    QByteArray log;
    quint16 port = 0;
    static const QRegularExpression listening(QStringLiteral("127\\.0\\.0\\.1:(\\d+)/"));
    // Polls standard error for up to 100 rounds of 100 ms, about 10 s, keeping the whole log so
    // that a line split across two reads still matches.
    for (int i = 0; i < 100 && port == 0; ++i) {
        service.waitForReadyRead(100);
        log += service.readAllStandardError();
        const auto m = listening.match(QString::fromUtf8(log));
        if (m.hasMatch())
            port = quint16(m.captured(1).toUInt());
    }
    if (port == 0) {
        std::fprintf(stderr, "bench_service: VerboloService did not start\n");
        return 1;
    }
    // Once the port is known, further error output goes to the null device, so the unread pipe
    // cannot fill up.
    service.setStandardErrorFile(QProcess::nullDevice());

    const QString sentence = QStringLiteral("Le chat noir mange une pomme dans la cuisine.");
    QString long3000;
    const QString paragraph = QStringLiteral(
        "La ville se réveille lentement sous un ciel gris. Les marchands installent leurs étals sur la place, "
        "pendant que les enfants courent vers l'école avec leurs cartables. ");
    // Repeats the paragraph until it has at least 3000 characters, then cuts it to exactly 3000,
    // so the text may end in the middle of a word.
    while (long3000.size() < 3000)
        long3000 += paragraph;
    long3000.truncate(3000);

    Client client(port);
    client.call(sentence);  // starts the chain
    // The long text is sent once too, so its first-call cost stays out of the timed means.
    client.call(long3000);

    // Process runs are much slower, so there are fewer of them: a fifth of the calls, but at least
    // 3; with 20 calls that is max(3, 4) = 4.
    const int processRuns = std::max(3, calls / 5);
    std::printf("VerboloService benchmark (fr_es, %d service calls, %d apertium processes per figure)\n", calls, processRuns);
    const double svcShort = MeanMs(calls, [&] { return client.call(sentence); });
    const double procShort = MeanMs(processRuns, [&] { return ApertiumProcess(sentence); });
    std::printf("short sentence:   service %8.1f ms   apertium process %8.1f ms   ratio %6.1fx (goal >= 10x)\n",
                svcShort, procShort, procShort / svcShort);
    const double svcLong = MeanMs(calls, [&] { return client.call(long3000); });
    const double procLong = MeanMs(processRuns, [&] { return ApertiumProcess(long3000); });
    std::printf("3000 characters:  service %8.1f ms   apertium process %8.1f ms   ratio %6.1fx\n",
                svcLong, procLong, procLong / svcLong);

    // Four clients, each sending its next text when its last one is back.
    const int total = calls * 4;
    bool failed = false;
    // Drives four clients in a closed loop: each client gets its next text only when its last
    // reply has finished, so at most four requests are in flight and TOTAL texts are sent in all.
    // Returns texts per second over the wall time.
    auto fourClients = [&](const std::function<QNetworkReply*(int client, const QString& text)>& send) {
        int sent = 0, done = 0;
        QEventLoop loop;
        QElapsedTimer t;
        std::function<void(int)> next = [&](int c) {
            if (sent >= total)
                return;
            // The running number makes every text in a pass different.
            QNetworkReply* reply = send(c, QStringLiteral("%1 Numéro %2.").arg(sentence).arg(sent++));
            QObject::connect(reply, &QNetworkReply::finished, [&, reply, c] {
                failed |= reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200;
                reply->deleteLater();
                // done counts finished replies from all four clients, so the loop quits only when
                // every reply is back, not when the last one is sent.
                if (++done == total)
                    loop.quit();
                else
                    next(c);
            });
        };
        t.start();
        for (int c = 0; c < 4; ++c)
            next(c);
        loop.exec();
        // E.g. 80 texts in 2 s give 40 texts per second.
        return total / (double(t.nsecsElapsed()) / 1e9);
    };
    QList<Client*> clients;
    for (int i = 0; i < 4; ++i)
        clients << new Client(port);
    const double concurrentPerSecond = fourClients([&](int c, const QString& text) { return clients[c]->send(text); });
    // One client's rate follows from the short-sentence mean: 25 ms per call gives 1000 / 25 = 40
    // texts per second.
    const double singlePerSecond = 1000.0 / svcShort;
    std::printf("throughput:       4 clients %8.1f texts/s   1 client %8.1f texts/s   ratio %6.2fx%s\n",
                concurrentPerSecond, singlePerSecond, concurrentPerSecond / singlePerSecond,
                failed ? "   (some calls failed)" : "");

    ApyProcess apy;
    QString apyError;
    // The core count, at least 1, goes to apertium-apy with -i.
    const int cores = std::max(1, QThread::idealThreadCount());
    if (!apy.start(&apyError, {QStringLiteral("-i"), QString::number(cores)})) {
        std::printf("apertium-apy:     not measured (%s)\n", qPrintable(apyError));
    } else {
        QList<ApyClient*> apyClients;
        for (int i = 0; i < 4; ++i)
            apyClients << new ApyClient(apy.url());
        // Its pipelines start with the first texts.
        fourClients([&](int c, const QString& text) { return apyClients[c]->send(text); });
        // Only this second pass is compared; the rate from the first pass is dropped.
        const double apyPerSecond = fourClients([&](int c, const QString& text) { return apyClients[c]->send(text); });
        std::printf("4 clients:        service %8.1f texts/s   apertium-apy %8.1f texts/s   ratio %6.2fx (goal > 1x)\n",
                    concurrentPerSecond, apyPerSecond, concurrentPerSecond / apyPerSecond);
        qDeleteAll(apyClients);
    }

    // A short text while another client's long text is being translated.
    QString long90k;
    // Unlike long3000, this text is not cut, so it ends with a whole paragraph and has at least
    // 90000 characters.
    while (long90k.size() < 90000)
        long90k += paragraph;
    Client longClient(port);
    QNetworkReply* longReply = longClient.send(long90k);
    // The pause and the event processing let the long request go out before the short calls begin.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const double shortDuringLong = MeanMs(5, [&] { return client.call(sentence); });
    // Checked right after the five short calls, so the printed note tells whether the long text
    // was still running through all of them.
    const bool longStillRunning = !longReply->isFinished();
    QEventLoop longLoop;
    // Waits for the long reply before the service is terminated.
    if (!longReply->isFinished()) {
        QObject::connect(longReply, &QNetworkReply::finished, &longLoop, &QEventLoop::quit);
        longLoop.exec();
    }
    longReply->deleteLater();
    std::printf("short beside long: %7.1f ms while a 90000-character text runs%s   alone %8.1f ms   ratio %6.2fx\n",
                shortDuringLong, longStillRunning ? "" : " (it ended first)", svcShort, shortDuringLong / svcShort);
    qDeleteAll(clients);
    service.terminate();
    service.waitForFinished(10000);
    // Exits with 1 if any concurrent call, to the service or to apertium-apy, did not return 200.
    return failed ? 1 : 0;
}
