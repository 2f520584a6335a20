#pragma once
// The local translation service on demand. Out of the box every text
// service and page translation site is VerboloService on 127.0.0.1:8711.
// Before Verbolo or the Observer uses such an address, LocalServiceStarter
// checks that something answers on that port and, when nothing does, starts
// the VerboloService that sits beside the program (the build tree, or the
// installed bin/ folder), waits until it answers (a few seconds at most,
// reporting progress as status texts) and leaves it running after the
// program ends. It never starts a second one: while the one it started is
// alive, or anything else answers on the port, it starts nothing.
//
// Waiting lets window events through, so the status line repaints; a call
// made while another is waiting returns at once.

#include <QString>

#include <functional>

namespace verbolo {

// True when ADDRESS (a whole URL, or a page site's "host" or "host:port")
// names the local service's default place: 127.0.0.1 or localhost, port 8711.
bool PointsAtLocalService(const QString& address);

class LocalServiceStarter {
public:
    enum class Outcome {
        Answering,    // something answered already; nothing was started
        Started,      // started now, and it answers
        Busy,         // another call is waiting for the service
        Missing,      // no service program to start
        NoAnswer,     // started (or still starting), but silent within the wait
    };

    // PROGRAM: the service's program file; empty: VerboloService beside the
    // running program. PORT: where it listens on 127.0.0.1.
    explicit LocalServiceStarter(QString program = QString(), quint16 port = 8711, int waitMs = 5000);

    // Sees that the service answers, starting it when needed. STATUS, when
    // given, receives the texts for the status line (the start, a failure).
    Outcome ensureRunning(const std::function<void(const QString&)>& status = {});

    // The process id of the service this starter started; 0 when none.
    qint64 startedPid() const { return pid_; }
    QString program() const { return program_; }

    // Whether something accepts connections on 127.0.0.1:PORT within TIMEOUTMS.
    static bool Answers(quint16 port, int timeoutMs = 300);

private:
    bool startedOneAlive() const;

    QString program_;
    quint16 port_;
    int waitMs_;
    qint64 pid_ = 0;
    bool waiting_ = false;
};

} // namespace verbolo
