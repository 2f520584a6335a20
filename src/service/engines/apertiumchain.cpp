/*
 * Runs one Apertium mode as a long-lived pipeline of child processes, served by a single worker
 * thread. run() frames each stream with a unique marker and a NUL, queues it in m_waiting and
 * blocks on m_finished. loop() starts the stages when work arrives and moves waiting jobs to
 * m_inFlight while appending their frames to the write buffer. It then polls the wake pipe, the
 * first stage's input and the last stage's output, so writing and reading proceed together.
 * Answers come back as NUL-ended frames matched in order against the oldest in-flight marker.
 * m_mutex guards the queues, counters and pids; the worker touches the fds and buffers without it.
 */
#include "service/engines/apertiumchain.h"

#include "service/engines/translationengine.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The service's own environment, copied into every stage.
extern char** environ;

namespace verbolo::service {

using Clock = std::chrono::steady_clock;

namespace {

// The variable is set to -1 after closing, so a second call on it closes nothing.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The environment of the stages: ours, with a UTF-8 character type.
std::vector<QByteArray> StageEnvironment()
{
    std::vector<QByteArray> env;
    // Any existing LC_ALL is dropped, so the one appended below is the only one and the stages use
    // UTF-8 whatever locale the service runs under.
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("LC_ALL="))
            continue;
        env.push_back(entry);
    }
    env.push_back("LC_ALL=C.UTF-8");
    return env;
}

} // namespace

ApertiumChain::ApertiumChain(QString name, QList<ApertiumStage> stages,
                             std::chrono::milliseconds stallTimeout, std::chrono::milliseconds idleTimeout)
    : m_name(std::move(name)), m_stages(std::move(stages)), m_stallTimeout(stallTimeout), m_idleTimeout(idleTimeout)
{
    // The wake pipe lets run() and the destructor interrupt the worker's poll. It is non-blocking,
    // so wake() never stalls on a full pipe and the drain loop stops when it is empty. If it
    // cannot be created, both ends stay -1: poll ignores a negative fd, and new work is then
    // noticed only at the 500 ms poll timeout.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { loop(); });
}

ApertiumChain::~ApertiumChain()
{
    {
        std::lock_guard l(m_mutex);
        // m_stopping is set under the lock before the wake, so on its next pass the worker stops
        // the stages and fails every queued job before join returns.
        m_stopping = true;
    }
    wake();
    m_thread.join();
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

QByteArray ApertiumChain::run(const QByteArray& stream, const CancelTokenPtr& cancel)
{
    auto job = std::make_shared<Job>();
    {
        std::lock_guard l(m_mutex);
        if (m_stopping)
            throw EngineError(QStringLiteral("The translation service is stopping."));
        // Example: the third text on this chain is sent as "[vb3]" + stream + NUL. The reader
        // expects the marker to come back at the very front of the answer.
        job->marker = "[vb" + QByteArray::number(++m_sequence) + "]";
        job->framed.reserve(stream.size() + job->marker.size() + 1);
        job->framed += job->marker;
        // NULs inside the stream are dropped because a NUL ends a frame; one left inside would
        // split the answer.
        for (char c : stream) {
            if (c != '\0')
                job->framed += c;
        }
        job->framed += '\0';
        // The whole frame counts from queueing until finish(), so a job that is still waiting
        // already makes the chain look busy to the pool.
        m_pendingBytes += job->framed.size();
        m_waiting.push_back(job);
    }
    wake();
    std::unique_lock l(m_mutex);
    // A timed wait, so that a cancelled token is noticed within about 100 ms even when no job
    // finishes.
    while (!job->done) {
        if (cancel && cancel->isCancelled()) {
            // A waiting job is removed and its bytes are released. A job already in flight stays
            // queued so later answers still match in order; abandoned only keeps it from being
            // retried.
            const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), job);
            if (waiting != m_waiting.end()) {
                m_pendingBytes -= job->framed.size();
                m_waiting.erase(waiting);
            }
            job->abandoned = true;
            throw EngineError(CancelledMessage());
        }
        // The token is looked at ten times a second.
        m_finished.wait_for(l, std::chrono::milliseconds(100));
    }
    if (!job->error.isEmpty())
        throw EngineError(job->error);
    return std::move(job->output);
}

std::vector<pid_t> ApertiumChain::processIds() const
{
    std::lock_guard l(m_mutex);
    return m_pids;
}

int ApertiumChain::startCount() const
{
    std::lock_guard l(m_mutex);
    return m_startCount;
}

qsizetype ApertiumChain::pendingBytes() const
{
    std::lock_guard l(m_mutex);
    return m_pendingBytes;
}

void ApertiumChain::wake()
{
    // One byte is enough, because the worker drains the whole pipe on each wakeup. If the pipe is
    // full, the write fails with EAGAIN, and a wakeup is then already pending.
    if (m_wake[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
    }
}

bool ApertiumChain::start(QString* error)
{
    const int n = int(m_stages.size());
    if (n == 0) {
        *error = QStringLiteral("the mode has no stages");
        return false;
    }
    // fds[i] is the pipe that feeds stage i; fds[n] is the one out of the last.
    std::vector<std::array<int, 2>> fds(n + 1, {-1, -1});
    auto closeAll = [&] {
        for (auto& p : fds) {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
    };
    // Example: three stages need four pipes. Stage 1 reads fds[1][0] and writes fds[2][1].
    for (auto& p : fds) {
        int pp[2];
        // O_CLOEXEC keeps every pipe end out of the children except the two that dup2 places on 0
        // and 1, which lose the flag.
        if (::pipe2(pp, O_CLOEXEC) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            closeAll();
            return false;
        }
        p = {pp[0], pp[1]};
    }

    // envStore and argStore own the bytes that envp and argv point into, so they must outlive the
    // spawn call.
    std::vector<QByteArray> envStore = StageEnvironment();
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<pid_t> pids;
    // group 0 makes the first stage the leader of a new process group; each later stage joins the
    // group named by that leader's pid.
    pid_t group = 0;
    for (int i = 0; i < n; ++i) {
        const ApertiumStage& st = m_stages.at(i);
        std::vector<QByteArray> argStore;
        argStore.push_back(QFile::encodeName(st.program));
        for (const QString& a : st.arguments)
            argStore.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[i][0], 0);
        posix_spawn_file_actions_adddup2(&fa, fds[i + 1][1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);  // the service ignores it; the stages must not
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        // An empty mask means the child starts with no signals blocked, whatever the spawning
        // thread blocks.
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // A chain lives in a process group of its own, so that a terminal's
        // Ctrl-C reaches the service, which then stops its chains itself.
        posix_spawnattr_setpgroup(&attr, group);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

        pid_t pid = 0;
        const int rc = ::posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        // On a failed spawn, the stages already started are killed and reaped, and every pipe end
        // is closed before returning.
        if (rc != 0) {
            *error = QStringLiteral("cannot start %1: %2").arg(st.program, QString::fromLocal8Bit(std::strerror(rc)));
            for (pid_t p : pids) {
                ::kill(p, SIGKILL);
                ::waitpid(p, nullptr, 0);
            }
            closeAll();
            return false;
        }
        if (group == 0)
            group = pid;
        pids.push_back(pid);
    }
    // Keep only our ends: the first pipe's write end and the last one's read end.
    m_in = fds[0][1];
    fds[0][1] = -1;
    m_out = fds[n][0];
    fds[n][0] = -1;
    // The parent must drop fds[n][1] and the middle ends. Otherwise a dead last stage would never
    // show up as a zero-byte read on m_out.
    closeAll();
    ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    m_writeBuffer.clear();
    m_written = 0;
    m_readBuffer.clear();
    std::lock_guard l(m_mutex);
    m_pids = std::move(pids);
    ++m_startCount;
    return true;
}

// The pipes are closed first, then each stage gets SIGKILL and is reaped. m_pids is swapped out
// under the lock, so processIds() reports nothing from then on. m_inFlight is left for the caller
// to requeue or fail.
void ApertiumChain::kill()
{
    CloseFd(m_in);
    CloseFd(m_out);
    std::vector<pid_t> pids;
    {
        std::lock_guard l(m_mutex);
        pids.swap(m_pids);
    }
    for (pid_t p : pids)
        ::kill(p, SIGKILL);
    for (pid_t p : pids)
        ::waitpid(p, nullptr, 0);
    m_writeBuffer.clear();
    m_written = 0;
    m_readBuffer.clear();
}

bool ApertiumChain::anyStageGone()
{
    std::lock_guard l(m_mutex);
    for (pid_t& p : m_pids) {
        // WNOHANG makes this a non-blocking check. A reaped pid is replaced by the last one so
        // that kill() does not wait on it again, and the return that follows keeps the loop off
        // the shortened vector.
        if (::waitpid(p, nullptr, WNOHANG) == p) {
            // Reaped here; the others are killed by kill().
            p = m_pids.back();
            m_pids.pop_back();
            return true;
        }
    }
    return false;
}

void ApertiumChain::finish(const std::shared_ptr<Job>& job, QString error)
{
    // Called with m_mutex held.
    m_pendingBytes -= job->framed.size();
    job->error = std::move(error);
    job->done = true;
    m_finished.notify_all();
}

void ApertiumChain::chainFailed(const QString& reason, bool retry)
{
    // Any job without a retry is failed below. Example: in flight A,B and waiting C become waiting
    // A,B,C. attempts reaches 2 on a second failure, so a text is sent at most twice.
    kill();
    std::lock_guard l(m_mutex);
    // Texts that were in the chain go back to the front, in their order, once.
    while (!m_inFlight.empty()) {
        std::shared_ptr<Job> job = m_inFlight.back();
        m_inFlight.pop_back();
        if (retry && !job->abandoned && ++job->attempts < 2)
            m_waiting.push_front(job);
        else
            finish(job, QStringLiteral("The translation engine (%1) %2.").arg(m_name, reason));
    }
}

// Each pass feeds waiting jobs to the chain, polls, writes one chunk, reads once and matches
// complete frames, then checks the stall and idle timers. lastProgress moves on every byte written
// or read.
void ApertiumChain::loop()
{
    auto lastProgress = Clock::now();
    char buffer[65536];
    for (;;) {
        bool haveWaiting = false;
        bool idle = false;
        {
            std::lock_guard l(m_mutex);
            if (m_stopping)
                break;
            haveWaiting = !m_waiting.empty();
            idle = m_inFlight.empty();
        }
        if (haveWaiting) {
            // A stage that died while the chain sat idle is noticed before the
            // next text goes in, not by losing that text.
            if (m_in >= 0 && idle && anyStageGone())
                kill();
            // The stages start on demand. Whenever they are down, m_inFlight is empty, so a failed
            // start only has waiting jobs to fail.
            if (m_in < 0) {
                QString error;
                if (!start(&error)) {
                    std::lock_guard l(m_mutex);
                    while (!m_waiting.empty()) {
                        finish(m_waiting.front(),
                               QStringLiteral("The translation engine (%1) cannot start: %2.").arg(m_name, error));
                        m_waiting.pop_front();
                    }
                    continue;
                }
                lastProgress = Clock::now();
            }
            // The stall clock starts with the first text, so time spent idle before it does not
            // count as a stall.
            if (idle)
                lastProgress = Clock::now();  // the stall clock starts with the first text
            std::lock_guard l(m_mutex);
            // The buffer is cleared only once fully written, so new frames go behind a partly sent
            // one and the byte order is kept.
            if (m_written == m_writeBuffer.size()) {
                m_writeBuffer.clear();
                m_written = 0;
            }
            // Jobs enter m_inFlight in the same order as their frames enter the buffer. The reader
            // relies on this when it matches answers against the front of the queue.
            while (!m_waiting.empty()) {
                m_writeBuffer += m_waiting.front()->framed;
                m_inFlight.push_back(m_waiting.front());
                m_waiting.pop_front();
            }
        }

        pollfd fds[3];
        int count = 0;
        fds[count++] = {m_wake[0], POLLIN, 0};
        const int outIndex = m_out >= 0 ? count : -1;
        if (m_out >= 0)
            fds[count++] = {m_out, POLLIN, 0};
        const bool pendingWrite = m_in >= 0 && m_written < m_writeBuffer.size();
        const int inIndex = pendingWrite ? count : -1;
        if (pendingWrite)
            fds[count++] = {m_in, POLLOUT, 0};
        // The 500 ms timeout lets the stall and idle timers run even when no fd is ready.
        const int rc = ::poll(fds, count, 500);
        // A poll error other than EINTR ends the loop, and every job then fails as stopping.
        if (rc < 0 && errno != EINTR)
            break;

        if (rc > 0 && (fds[0].revents & POLLIN)) {
            while (::read(m_wake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (rc > 0 && inIndex >= 0 && fds[inIndex].revents) {
            const qsizetype left = m_writeBuffer.size() - m_written;
            // Each pass writes at most 64 KiB. A partial write only advances m_written, and the
            // rest waits for the next POLLOUT.
            const ssize_t n = ::write(m_in, m_writeBuffer.constData() + m_written, size_t(std::min<qsizetype>(left, 65536)));
            if (n > 0) {
                m_written += n;
                lastProgress = Clock::now();
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                chainFailed(QStringLiteral("stopped while translating"), true);
                continue;
            }
        }
        if (rc > 0 && outIndex >= 0 && fds[outIndex].revents) {
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            // A zero-byte read means the last stage closed its output, so the chain counts as
            // dead.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                chainFailed(QStringLiteral("stopped while translating"), true);
                continue;
            }
            if (n > 0) {
                lastProgress = Clock::now();
                m_readBuffer.append(buffer, n);
                qsizetype nul;
                bool lost = false;
                // One read can hold several frames or part of one. Each complete frame up to a NUL
                // is cut off, and the rest stays for the next read.
                while ((nul = m_readBuffer.indexOf('\0')) >= 0) {
                    QByteArray frame = m_readBuffer.left(nul);
                    m_readBuffer.remove(0, nul + 1);
                    std::lock_guard l(m_mutex);
                    // An answer that does not carry the oldest marker means the order is broken.
                    // The chain is restarted rather than handing a text to the wrong caller.
                    if (m_inFlight.empty() || !frame.startsWith(m_inFlight.front()->marker)) {
                        lost = true;
                        break;
                    }
                    std::shared_ptr<Job> job = m_inFlight.front();
                    m_inFlight.pop_front();
                    job->output = frame.mid(job->marker.size());
                    finish(job, QString());
                }
                if (lost) {
                    chainFailed(QStringLiteral("lost track of its texts"), true);
                    continue;
                }
            }
        }
        bool busy;
        {
            std::lock_guard l(m_mutex);
            busy = !m_inFlight.empty();
        }
        // An idle chain with nothing waiting is stopped once m_idleTimeout passes without
        // progress. A busy chain without progress for m_stallTimeout fails its texts without
        // retrying them.
        if (!busy) {
            if (m_in >= 0 && !haveWaiting && Clock::now() - lastProgress > m_idleTimeout)
                kill();
        } else if (Clock::now() - lastProgress > m_stallTimeout)
            chainFailed(QStringLiteral("did not answer within %1 seconds")
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(m_stallTimeout).count()),
                        false);
    }
    // After the loop ends, the stages are stopped and every in-flight or waiting job fails.
    kill();
    std::lock_guard l(m_mutex);
    for (auto* queue : {&m_inFlight, &m_waiting}) {
        for (const auto& job : *queue)
            finish(job, QStringLiteral("The translation service is stopping."));
        queue->clear();
    }
}

} // namespace verbolo::service
