#include "chromiumpeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

ChromiumPeer::~ChromiumPeer()
{
    stop();
}

bool ChromiumPeer::available()
{
    return QFileInfo(QString::fromLatin1(Binary)).isExecutable();
}

QStringList ChromiumPeer::arguments(const QString& profile, quint16 port)
{
    return {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
            QStringLiteral("--remote-debugging-address=127.0.0.1"),
            QStringLiteral("--remote-debugging-port=%1").arg(port),
            QStringLiteral("--user-data-dir=%1").arg(profile),
            QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
            QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-extensions"), QStringLiteral("--mute-audio"),
            QStringLiteral("about:blank")};
}

quint16 ChromiumPeer::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool ChromiumPeer::start(QString* error)
{
    if (!available()) {
        *error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(Binary));
        return false;
    }
    process_.setProgram(QString::fromLatin1(Binary));
    process_.setArguments(arguments(profile_.path(), 0));
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(qEnvironmentVariable("CHROMIUM_LOG", QProcess::nullDevice()));
    process_.start();
    if (!process_.waitForStarted(5000)) {
        *error = process_.errorString();
        return false;
    }
    // The browser writes the port it picked into the profile.
    const QString portFile = profile_.filePath(QStringLiteral("DevToolsActivePort"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            port_ = f.readLine().trimmed().toUShort();
            if (port_ != 0 && !get(QStringLiteral("/json/version")).isEmpty())
                return true;
        }
        if (process_.state() != QProcess::Running) {
            *error = QStringLiteral("the browser ended at once");
            return false;
        }
        QThread::msleep(50);
    }
    *error = QStringLiteral("the browser did not open its DevTools port");
    stop();
    return false;
}

void ChromiumPeer::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // The browser's helpers may still be writing into the profile a moment.
    for (int i = 0; i < 20 && !QDir(profile_.path()).removeRecursively(); ++i)
        QThread::msleep(100);
}

QByteArray ChromiumPeer::get(const QString& path, const QByteArray& verb)
{
    QNetworkAccessManager network;
    QNetworkRequest request(devTools().resolved(QUrl(path)));
    request.setTransferTimeout(5000);
    QNetworkReply* reply = network.sendCustomRequest(request, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return body;
}

QString ChromiumPeer::openTab(const QString& url)
{
    const QByteArray answer = get(QStringLiteral("/json/new?") + url, "PUT");
    return QJsonDocument::fromJson(answer).object().value(QLatin1String("id")).toString();
}

bool ChromiumPeer::closeTab(const QString& id)
{
    return !get(QStringLiteral("/json/close/") + id).isEmpty();
}

QList<verbolo::observer::TDevToolsTarget> ChromiumPeer::pages()
{
    // A busy browser now and then drops a request: ask again rather than
    // mistake that for an empty list.
    QList<verbolo::observer::TDevToolsTarget> result;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (verbolo::observer::ParseTargetList(get(QStringLiteral("/json/list")), &result))
            return result;
        QThread::msleep(100);
    }
    qWarning("the browser did not give its target list");
    return result;
}

void KillProcess(qint64 pid)
{
    if (pid <= 0)
        return;
    const auto gone = [pid] {
        if (::waitpid(pid_t(pid), nullptr, WNOHANG) == pid_t(pid) || ::kill(pid_t(pid), 0) != 0)
            return true;
        // A process that has ended but waits for its parent to collect it.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };
    ::kill(pid_t(pid), SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (gone())
            return;
        QThread::msleep(50);
    }
    ::kill(pid_t(pid), SIGKILL);
}
