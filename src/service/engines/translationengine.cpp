/*
 * Cancels calls through a shared token and turns the callback API of an engine or a Translator
 * into a blocking call. Wait() starts the work with a DONE callback that stores the result in a
 * shared Waiter and signals its condition variable, then waits for that signal, processing events
 * meanwhile when the thread has an event loop.
 */
#include "service/engines/translationengine.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>

namespace verbolo::service {

void CancelToken::cancel()
{
    // The callbacks are moved out under the lock and run after it is released, so they may call
    // back into the token. A second cancel() returns early, so each callback runs only once.
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard l(m_mutex);
        if (m_cancelled)
            return;
        m_cancelled = true;
        callbacks.swap(m_callbacks);
    }
    for (const auto& fn : callbacks)
        fn();
}

bool CancelToken::isCancelled() const
{
    std::lock_guard l(m_mutex);
    return m_cancelled;
}

void CancelToken::onCancel(std::function<void()> fn)
{
    {
        std::lock_guard l(m_mutex);
        // The check and the registration share one lock, so FN runs exactly once: either later
        // from cancel() or here.
        if (!m_cancelled) {
            m_callbacks.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

QString CancelledMessage()
{
    return QStringLiteral("The client has gone; the translation was stopped.");
}

namespace {

struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    TranslationResult result;
};

TranslationResult Wait(const std::function<void(TranslationDone)>& start)
{
    // The callback holds its own reference, so the Waiter lives as long as any copy of DONE.
    auto w = std::make_shared<Waiter>();
    start([w](TranslationResult r) {
        std::lock_guard l(w->mutex);
        w->result = std::move(r);
        w->done = true;
        w->cv.notify_all();
    });
    // An engine that finishes on this thread needs its events processed, or the wait would never
    // end. A thread without an event loop simply waits.
    const bool pumpEvents = QThread::currentThread()->eventDispatcher() != nullptr;
    std::unique_lock l(w->mutex);
    while (!w->done) {
        if (pumpEvents) {
            l.unlock();
            // Events are processed for up to 20 ms, then the loop waits at most 2 ms on the
            // condition variable before checking again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            l.lock();
            if (!w->done)
                w->cv.wait_for(l, std::chrono::milliseconds(2));
        } else {
            w->cv.wait(l);
        }
    }
    return std::move(w->result);
}

} // namespace

TranslationResult TranslateAndWait(TranslationEngine& engine, TranslationCall call)
{
    return Wait([&](TranslationDone done) { engine.translate(std::move(call), std::move(done)); });
}

TranslationResult TranslateAndWait(Translator& translator, const QString& source, const QString& target,
                                   const QString& text, TextFormat format)
{
    return Wait([&](TranslationDone done) {
        translator.translate(source, target, text, format, nullptr, std::move(done));
    });
}

} // namespace verbolo::service
