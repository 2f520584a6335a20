/*
 * Tracks whether a client has hung up and builds the plain replies that handlers return. Every
 * copy of a ClientWatch and every live Subscription share one ClientWatchState through a
 * shared_ptr. onGone either stores a callback under an id or, when the client is already gone,
 * runs it at once. markGone flips the flag once and runs the stored callbacks while holding the
 * mutex. A Subscription's destructor removes its id under that same mutex, so it waits while
 * another thread is running the callbacks.
 */
#include "service/http/httpexchange.h"

#include <QMutex>
#include <QRecursiveMutex>

#include <atomic>
#include <map>

namespace verbolo::service {

// Ids start at 1. A default or moved-from Subscription has no state, so its destructor touches
// nothing.
struct ClientWatchState {
    std::atomic<bool> gone{false};
    QRecursiveMutex mutex;  // held while the callbacks run, so that none outlives its subscription
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;
};

ClientWatch::ClientWatch() : m_state(std::make_shared<ClientWatchState>()) {}

bool ClientWatch::gone() const
{
    return m_state->gone.load();
}

ClientWatch::Subscription ClientWatch::onGone(std::function<void()> callback) const
{
    Subscription s;
    {
        QMutexLocker lock(&m_state->mutex);
        // markGone sets the flag under this same lock, so a callback is either stored before the
        // map is swapped out or sees gone here; none is lost.
        if (!m_state->gone.load()) {
            s.m_state = m_state;
            s.m_id = m_state->nextId++;
            m_state->callbacks.emplace(s.m_id, std::move(callback));
            return s;
        }
    }
    // This runs outside the lock, on the caller's thread. The returned Subscription stays empty.
    callback();
    return s;
}

void ClientWatch::markGone() const
{
    QMutexLocker lock(&m_state->mutex);
    // exchange makes only the first call run the callbacks.
    if (m_state->gone.exchange(true))
        return;
    std::map<quint64, std::function<void()>> callbacks;
    // The map is emptied first, so a Subscription destroyed inside a callback erases nothing. The
    // recursive mutex lets that same thread lock again.
    callbacks.swap(m_state->callbacks);
    for (auto& [id, callback] : callbacks)
        callback();
}

ClientWatch::Subscription::Subscription(Subscription&& other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

ClientWatch::Subscription& ClientWatch::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // old takes over the previous registration and drops it when the block ends.
        Subscription old(std::move(*this));
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ClientWatch::Subscription::~Subscription()
{
    if (m_state) {
        QMutexLocker lock(&m_state->mutex);
        m_state->callbacks.erase(m_id);
    }
}

HttpReply HttpReply::text(int status, const QString& message, const QString& note)
{
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = message.toUtf8() + '\n';
    // With no note, the log repeats the message.
    r.logNote = note.isEmpty() ? message : note;
    return r;
}

QString HtmlEscape(const QString& text)
{
    return text.toHtmlEscaped();
}

HttpReply HtmlMessagePage(int status, const QString& title, const QString& message, const QString& note)
{
    HttpReply r;
    r.status = status;
    r.body = QStringLiteral(
                 "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                 "<style>body{font-family:sans-serif;margin:3em auto;max-width:42em;line-height:1.5}"
                 "h1{font-size:1.4em}code{word-break:break-all}</style></head>\n"
                 "<body><h1>%1</h1>\n<p>%2</p>\n<p><small>VerboloService</small></p></body></html>\n")
                 .arg(HtmlEscape(title), message)
                 .toUtf8();
    r.logNote = note;
    return r;
}

} // namespace verbolo::service
