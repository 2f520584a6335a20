/*
 * Runs apertium-apy for tests by starting /usr/bin/python3 on the loopback wrapper script, with a
 * port chosen by FreePort and its merged output going to apy.log in the temporary folder. start
 * then probes /listPairs every 200 ms until an answer succeeds, the child exits or 30 seconds
 * pass. On failure it reports the log's tail and calls stop.
 */
#include "apyprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes on return, which releases the port
    // for the child to bind.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool ListsPairs(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(1000))
        return false;
    // HTTP/1.0 makes the server close after answering, so reading until the close or a 3-second
    // silence gathers the whole reply.
    s.write("GET /listPairs HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (s.waitForReadyRead(3000))
        answer += s.readAll();
    answer += s.readAll();
    return answer.startsWith("HTTP/1.") && answer.contains(" 200 ") && answer.contains("responseData");
}

} // namespace

bool ApyProcess::start(QString* error, const QStringList& extraArguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("apertium-apy")).isEmpty()) {
        *error = QStringLiteral("apertium-apy is not installed (scripts/packages.txt lists it)");
        return false;
    }
    m_port = FreePort();
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("apy.log")));
    QStringList args = {QStringLiteral(VERBOLO_TRANSLATEPEER_DIR "/apy_loopback.py"), QStringLiteral("-p"),
                        QString::number(m_port)};
    args << extraArguments << QStringLiteral("/usr/share/apertium/modes");
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("apertium-apy does not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        // A child that has exited ends the wait at once instead of after 30 seconds.
        if (m_process.state() != QProcess::Running)
            break;
        if (ListsPairs(m_port))
            return true;
        QThread::msleep(200);
    }
    QFile log(m_dir.filePath(QStringLiteral("apy.log")));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("apertium-apy did not come up on port %1: %2").arg(m_port).arg(QString::fromUtf8(log.readAll().right(2000)));
    stop();
    return false;
}

void ApyProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
