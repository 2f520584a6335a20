#include "service/engines/enginerouter.h"

#include "core/languages.h"

namespace verbolo::service {

EngineRoute PlanRoute(const QString& source, const QString& target, const QStringList& pivots,
                      const std::function<bool(int, const QString&, const QString&)>& offers)
{
    const int count = int(pivots.size());
    for (int i = 0; i < count; ++i) {
        if (offers(i, source, target))
            return {i, {source, target}};
    }
    for (int i = 0; i < count; ++i) {
        const QString& pivot = pivots.at(i);
        if (pivot.isEmpty() || pivot == source || pivot == target)
            continue;
        if (offers(i, source, pivot) && offers(i, pivot, target))
            return {i, {source, pivot, target}};
    }
    return {};
}

QString NotAvailableMessage(const QString& source, const QString& target)
{
    return QStringLiteral("Translation from %1 to %2 is not available").arg(CodeToName(source), CodeToName(target));
}

EngineRouter::EngineRouter(std::vector<std::unique_ptr<TranslationEngine>> engines) : m_engines(std::move(engines)) {}

EngineRouter::~EngineRouter() = default;

EngineRoute EngineRouter::route(const QString& source, const QString& target) const
{
    QStringList pivots;
    for (const auto& e : m_engines)
        pivots << e->pivot();
    return PlanRoute(source, target, pivots,
                     [this](int i, const QString& s, const QString& t) { return m_engines[size_t(i)]->offers(s, t); });
}

bool EngineRouter::canTranslate(const QString& source, const QString& target) const
{
    if (source == target)
        return CodeToIndex(source) >= 0;
    return route(source, target).ok();
}

void EngineRouter::translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                             CancelTokenPtr cancel, TranslationDone done)
{
    if (source == target && CodeToIndex(source) >= 0) {
        done(TranslationResult::success(text));
        return;
    }
    const EngineRoute r = route(source, target);
    if (!r.ok()) {
        done(TranslationResult::failure(NotAvailableMessage(source, target)));
        return;
    }
    TranslationEngine& engine = *m_engines[size_t(r.engine)];
    engine.translate({r.languages, text, format, std::move(cancel)}, std::move(done));
}

} // namespace verbolo::service
