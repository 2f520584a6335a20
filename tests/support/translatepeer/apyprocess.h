#pragma once
// Debian's apertium-apy for tests and benchmarks: started on a free port of
// 127.0.0.1 with the installed modes, ready once it lists its pairs;
// stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ApyProcess {
public:
    ~ApyProcess() { stop(); }
    // False and ERROR when apertium-apy is missing or does not come up.
    bool start(QString* error, const QStringList& extraArguments = {});
    void stop();
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    QTemporaryDir m_dir;  // apertium-apy writes its files into its working folder
    quint16 m_port = 0;
};
