#include "firefoxpeer.h"

#include "chromiumpeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThread>

FirefoxPeer::~FirefoxPeer()
{
    // Frees any held session and ends a running process, so no browser outlives the test object.
    stop();
}

bool FirefoxPeer::available()
{
    // False when the program is missing or not executable; start then fails with "not installed".
    return QFileInfo(QString::fromLatin1(Binary)).isExecutable();
}

QStringList FirefoxPeer::arguments(const QString& profile, quint16 port)
{
    return {QStringLiteral("--headless"), QStringLiteral("--no-remote"), QStringLiteral("--profile"), profile,
            QStringLiteral("--remote-debugging-port"), QString::number(port), QStringLiteral("about:blank")};
}

void FirefoxPeer::writeQuietPrefs(const QString& profile)
{
    // The folder is created first because the profile may not exist yet; if user.js cannot be
    // opened, nothing is written and the browser keeps its default settings.
    QDir().mkpath(profile);
    QFile prefs(QDir(profile).filePath(QStringLiteral("user.js")));
    if (!prefs.open(QIODevice::WriteOnly))
        return;
    static const char* const lines[] = {
        R"(user_pref("services.settings.server", "data:,#remote-settings-dummy/v1");)",
        R"(user_pref("network.connectivity-service.enabled", false);)",
        R"(user_pref("network.captive-portal-service.enabled", false);)",
        R"(user_pref("network.dns.disablePrefetch", true);)",
        R"(user_pref("network.prefetch-next", false);)",
        R"(user_pref("network.http.speculative-parallel-limit", 0);)",
        R"(user_pref("browser.safebrowsing.update.enabled", false);)",
        R"(user_pref("app.normandy.enabled", false);)",
        R"(user_pref("app.update.disabledForTesting", true);)",
        R"(user_pref("toolkit.telemetry.enabled", false);)",
        R"(user_pref("datareporting.policy.dataSubmissionEnabled", false);)",
        R"(user_pref("extensions.blocklist.enabled", false);)",
        R"(user_pref("browser.startup.page", 0);)",
        R"(user_pref("browser.newtabpage.enabled", false);)",
        R"(user_pref("browser.aboutwelcome.enabled", false);)",
        R"(user_pref("browser.shell.checkDefaultBrowser", false);)",
    };
    for (const char* line : lines)
        prefs.write(QByteArray(line) + '\n');
}

bool FirefoxPeer::answers(const QUrl& address)
{
    QNetworkAccessManager network;
    // Any HTTP reply counts, even a 404, so the path only has to reach the server; the status
    // reads 0 when the connection is refused or the 3 s transfer timeout hits.
    QNetworkRequest request(address.resolved(QUrl(QStringLiteral("/json/version"))));
    request.setTransferTimeout(3000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Blocks on a local event loop until the reply finishes, which turns the request into a plain
    // synchronous check.
    loop.exec();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
    delete reply;
    return answered;
}

bool FirefoxPeer::start(QString* error)
{
    if (!available()) {
        *error = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(Binary));
        return false;
    }
    port_ = ChromiumPeer::freePort();
    writeQuietPrefs(profile_.path());
    process_.setProgram(QString::fromLatin1(Binary));
    process_.setArguments(arguments(profile_.path(), port_));
    process_.setStandardOutputFile(QProcess::nullDevice());
    // Browser errors go to the file named by FIREFOX_LOG when that variable is set, and are
    // discarded otherwise.
    process_.setStandardErrorFile(qEnvironmentVariable("FIREFOX_LOG", QProcess::nullDevice()));
    process_.start();
    if (!process_.waitForStarted(5000)) {
        *error = process_.errorString();
        return false;
    }
    // Polls every 200 ms for up to 40 s, about 200 tries; a process that exits meanwhile fails at
    // once instead of waiting out the deadline.
    QDeadlineTimer deadline(40000);
    while (!deadline.hasExpired()) {
        if (answers(address()))
            return true;
        if (process_.state() != QProcess::Running) {
            *error = QStringLiteral("the browser ended at once");
            return false;
        }
        QThread::msleep(200);
    }
    *error = QStringLiteral("the browser did not open its remote port");
    // Ends the still running browser and removes its profile before the timeout is reported.
    stop();
    return false;
}

void FirefoxPeer::stop()
{
    // The held connection is freed before the process ends, even when the process has already
    // stopped.
    releaseSession();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Asks the process to end and waits up to 10 s, then kills it and waits up to 5 s more.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Removal is retried up to 20 times, 100 ms apart, as long as it fails; it runs only after a
    // running process has been ended.
    for (int i = 0; i < 20 && !QDir(profile_.path()).removeRecursively(); ++i)
        QThread::msleep(100);
}

bool FirefoxPeer::holdSession()
{
    releaseSession();
    // Any earlier connection is freed first, so held_ points to at most one connection.
    held_ = new verbolo::observer::TBiDiConnection;
    QSignalSpy ready(held_, &verbolo::observer::TBiDiConnection::Ready);
    QUrl socket = address();
    socket.setScheme(QStringLiteral("ws"));
    socket.setPath(QStringLiteral("/session"));
    // Both spies exist before Open, so a Ready or Lost signal emitted during Open is still
    // counted.
    QSignalSpy lost(held_, &verbolo::observer::TBiDiConnection::Lost);
    held_->Open(socket);
    QDeadlineTimer deadline(15000);
    while (ready.isEmpty() && lost.isEmpty() && !deadline.hasExpired())
        ready.wait(100);
    // On false the connection stays in held_ until releaseSession or stop frees it.
    return !ready.isEmpty();
}

void FirefoxPeer::releaseSession()
{
    delete held_;
    held_ = nullptr;
}
