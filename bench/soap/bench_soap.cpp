// The cost of the SOAP layer and of the split run against plain HTTP posts,
// both measured here in the same run against the loopback peer:
//   1. one TranslateText call against a raw QNetworkAccessManager POST of the
//      same envelope to the same endpoint (goal: ratio at most 1.15);
//   2. the split run of a 1 MB text in pieces of 3000 characters in the real
//      window (offscreen) against as many raw posts (goal: at most 1.2).
#include "core/soap/soapenvelope.h"
#include "core/soap/textservices.h"
#include "soappeer.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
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

double median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("http_proxy");
    QApplication app(argc, argv);
    SetMessageHook([](const MessageRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return QMessageBox::Ok;
    });

    SoapPeer peer;
    ServicesConfig config;
    for (int i = 1; i <= 3; ++i)
        config.textService[i - 1] = peer.descriptionUrl(i);

    // 1. One call against one raw post.
    TextServices services(config);
    const OperationBinding op = services.HTTPRIO2.operation(QStringLiteral("BabelFish"));
    RawPoster raw(op);
    const QString text = QStringLiteral("Le renard brun et rapide saute par-dessus le chien paresseux.");
    const QByteArray envelope =
        WriteRpcEnvelope(op, {{"translationmode", "fr_en"}, {"sourcedata", text}}, ParameterTyping::Untyped);
    for (int i = 0; i < 50; ++i) {  // warm both connections
        services.TranslateText(1, QStringLiteral("fr_en"), text);
        raw.post(envelope);
    }
    // The two kinds alternate call by call and each is summed by its median,
    // so that other load on the machine hits both alike.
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

    // 2. The split run of 1 MB in the window against as many raw posts.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Verbolo.ini"));
    {
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        QString s = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Options]\nMultiThreading=1\nMT Quote=3000\n"
                                   "TimeOut=60000\n[Services]\n");
        for (int i = 1; i <= 3; ++i)
            s += QStringLiteral("TextService%1=%2\n").arg(i).arg(peer.descriptionUrl(i));
        f.write(s.toUtf8());
    }
    // A text of paragraphs of about 500 characters, as documents come.
    QString big;
    const QString sentence = QStringLiteral("Une phrase de texte à traduire, avec des accents. ");
    for (int n = 1; big.size() < 1024 * 1024; ++n)
        big += n % 10 == 0 ? QStringLiteral("Fin du paragraphe.\n") : sentence;
    big.truncate(1024 * 1024);
    QList<QByteArray> pieces;
    for (qsizetype p = 0; p < big.size(); p += 3000)
        pieces << WriteRpcEnvelope(op, {{"translationmode", "fr_en"}, {"sourcedata", big.mid(p, 3000)}},
                                   ParameterTyping::Untyped);

    // The run in a window that is shown (it lays out and paints the 1 MB of
    // translation as it arrives) and in one that is not (the run alone).
    for (const bool shown : {true, false}) {
        MainWindowEnvironment env;
        env.settingsPath = ini;
        env.installLanguage = QStringLiteral("0409");
        TfrmMain window(env);
        if (shown)
            window.show();
        Memo1(&window)->setPlainText(big);
        Memo1(&window)->document()->setModified(true);
        // The pane lays its text out once, as after opening a document.
        Memo1(&window)->document()->size();
        QCoreApplication::processEvents();
        // Raw posts of the same pieces, the baseline, right before the run.
        clock.start();
        for (const QByteArray& e : pieces)
            raw.post(e);
        const qint64 piecesNs = clock.nsecsElapsed();
        clock.start();
        TransBtn(&window)->click();
        const qint64 runNs = clock.nsecsElapsed();
        const bool complete = Memo2(&window)->toPlainText().size() > big.size();
        std::printf("split run of 1 MB (%lld pieces, window %s): %.1f ms, raw POSTs: %.1f ms, ratio %.3f (goal <= 1.2)%s\n",
                    static_cast<long long>(pieces.size()), shown ? "shown" : "hidden", ms(runNs), ms(piecesNs),
                    double(runNs) / double(piecesNs), complete ? "" : "  [run incomplete]");
        window.close();
    }
    if (!peer.violations().isEmpty())
        std::printf("peer violations: %s\n", qPrintable(peer.violations().first()));
    return 0;
}
