#pragma once
// One kept-running Apertium chain: the stages of one mode, started once and
// connected by pipes, fed texts framed by a marker and a NUL. Texts from
// several threads are pipelined through the chain in order; a worker thread
// writes and reads so that large texts never block on full pipes. A chain
// whose process dies is started again and the texts it held are sent once
// more; a chain that stops answering is killed and its texts fail. A chain
// left idle for IdleTimeout stops, to give its memory back, and starts again
// with the next text.

#include "service/engines/apertiummodes.h"
#include "service/engines/translationengine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace verbolo::service {

class ApertiumChain {
public:
    static constexpr std::chrono::minutes DefaultIdleTimeout{10};

    ApertiumChain(QString name, QList<ApertiumStage> stages,
                  std::chrono::milliseconds stallTimeout = std::chrono::seconds(60),
                  std::chrono::milliseconds idleTimeout = DefaultIdleTimeout);
    ~ApertiumChain();
    ApertiumChain(const ApertiumChain&) = delete;
    ApertiumChain& operator=(const ApertiumChain&) = delete;

    // STREAM (Apertium stream format, no NUL) through the chain. Blocks
    // until the answer is in or CANCEL (may be null) is cancelled: a text
    // not yet handed to the chain then never is, and the answer to one in
    // it is dropped when it comes. Throws EngineError.
    QByteArray run(const QByteArray& stream, const CancelTokenPtr& cancel = {});

    QString name() const { return m_name; }
    // Process ids of the running stages; empty before the first text.
    std::vector<pid_t> processIds() const;
    // How many times the chain has been started.
    int startCount() const;
    // Bytes of the texts handed to the chain and not yet back: how busy it is.
    qsizetype pendingBytes() const;

private:
    struct Job {
        QByteArray framed;  // marker, stream, NUL
        QByteArray marker;
        QByteArray output;
        QString error;
        int attempts = 0;
        bool done = false;
        bool abandoned = false;  // its caller no longer waits
    };

    void loop();
    bool start(QString* error);
    void kill();
    bool anyStageGone();
    void chainFailed(const QString& reason, bool retry);
    void finish(const std::shared_ptr<Job>& job, QString error);
    void wake();

    const QString m_name;
    const QList<ApertiumStage> m_stages;
    const std::chrono::milliseconds m_stallTimeout;
    const std::chrono::milliseconds m_idleTimeout;

    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Job>> m_waiting;   // not yet handed to the chain
    std::deque<std::shared_ptr<Job>> m_inFlight;  // written or being written, in order
    quint64 m_sequence = 0;
    bool m_stopping = false;
    int m_startCount = 0;
    qsizetype m_pendingBytes = 0;
    std::vector<pid_t> m_pids;

    // Worker-thread state.
    int m_wake[2] = {-1, -1};
    int m_in = -1;   // write end, into the first stage
    int m_out = -1;  // read end, out of the last stage
    QByteArray m_writeBuffer;
    qsizetype m_written = 0;
    QByteArray m_readBuffer;
    std::thread m_thread;
};

} // namespace verbolo::service
