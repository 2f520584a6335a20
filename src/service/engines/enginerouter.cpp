/*
 * Plans which engines take a direction and runs translations along that plan. PlanRoute first asks
 * singleEngineRoute for one engine, either directly or through that engine's own pivot. It then
 * tries two different engines that meet at a shared language. MissingHalf and NotAvailableMessage
 * explain a direction that has no route. EngineRouter gives the planner its engines' pivots and
 * offers by index, so index i in a route is m_engines[i]. translate runs one leg, or runs the
 * second leg on the first leg's answer, and each callback holds a shared_ptr to its engine.
 */
#include "service/engines/enginerouter.h"

#include "core/languages.h"

namespace verbolo::service {

namespace {

// The route of SOURCE to TARGET on one engine other than EXCLUDED: a
// direction it takes, or two joined at its own pivot; the first engine in
// order that has either.
EngineRoute singleEngineRoute(const QString& source, const QString& target, const QStringList& pivots,
                              const OffersFunction& offers, int excluded = -1)
{
    // Every engine's direct offer is checked before any pivot, so a direct step on a later engine
    // wins over a pivot route on an earlier one.
    const int count = int(pivots.size());
    for (int i = 0; i < count; ++i) {
        if (i != excluded && offers(i, source, target))
            return {i, {source, target}, {{i, {source, target}}}};
    }
    for (int i = 0; i < count; ++i) {
        const QString& pivot = pivots.at(i);
        // A pivot equal to the source or the target would only repeat the direct step tried above.
        if (i == excluded || pivot.isEmpty() || pivot == source || pivot == target)
            continue;
        // Example: engine 0 has pivot "en" and offers fr to en and en to de; fr to de then gives
        // languages fr, en, de in a single leg on engine 0.
        if (offers(i, source, pivot) && offers(i, pivot, target))
            return {i, {source, pivot, target}, {{i, {source, pivot, target}}}};
    }
    return {};
}

// The languages two engines' halves may meet at: English first, then the
// others of the ten in their order.
QStringList sharedLanguages(const QString& source, const QString& target)
{
    QStringList shared{QStringLiteral("en")};
    for (const QString& code : LanguageCodes()) {
        if (code != QLatin1String("en"))
            shared << code;
    }
    // Example: fr to de yields "en", then the rest of LanguageCodes() without fr and de.
    shared.removeAll(source);
    shared.removeAll(target);
    return shared;
}

} // namespace

EngineRoute PlanRoute(const QString& source, const QString& target, const QStringList& pivots,
                      const OffersFunction& offers)
{
    EngineRoute single = singleEngineRoute(source, target, pivots, offers);
    if (single.ok())
        return single;
    // Two engines, one for each half: an engine joins its own halves only
    // through its own pivot.
    for (const QString& shared : sharedLanguages(source, target)) {
        EngineRoute first = singleEngineRoute(source, shared, pivots, offers);
        if (!first.ok())
            continue;
        // The second half must run on another engine: an engine joins its own halves only through
        // its own pivot, which singleEngineRoute has already tried.
        EngineRoute second = singleEngineRoute(shared, target, pivots, offers, first.engine);
        if (!second.ok()) {
            // When only the first half's engine takes the second half, that engine keeps the
            // second half and the first half is sought again on the other engines. If either half
            // is still missing, the next shared language is tried.
            second = singleEngineRoute(shared, target, pivots, offers);
            if (second.ok())
                first = singleEngineRoute(source, shared, pivots, offers, second.engine);
            if (!first.ok() || !second.ok())
                continue;
        }
        EngineRoute joined;
        joined.engine = first.engine;
        // mid(1) drops the repeated shared language: fr, en plus en, de gives fr, en, de.
        joined.languages = first.languages + second.languages.mid(1);
        joined.legs = first.legs + second.legs;
        return joined;
    }
    return {};
}

QPair<QString, QString> MissingHalf(const QString& source, const QString& target, const QStringList& pivots,
                                    const OffersFunction& offers)
{
    const QString english = QStringLiteral("en");
    // Only a direction without English is split. When both halves or neither can be translated,
    // the whole direction is named.
    if (source != english && target != english) {
        const bool first = singleEngineRoute(source, english, pivots, offers).ok();
        const bool second = singleEngineRoute(english, target, pivots, offers).ok();
        // Example: fr to en can be translated but en to de cannot, so {"en", "de"} is returned.
        if (first && !second)
            return {english, target};
        if (!first && second)
            return {source, english};
    }
    return {source, target};
}

QString NotAvailableMessage(const QString& source, const QString& target)
{
    return QStringLiteral("Translation from %1 to %2 is not available").arg(CodeToName(source), CodeToName(target));
}

QString NotAvailableMessage(const QString& source, const QString& target, const QPair<QString, QString>& missing)
{
    QString message = NotAvailableMessage(source, target);
    // The suffix is added only when MISSING is a proper half rather than the whole direction.
    if (missing != qMakePair(source, target))
        message += QStringLiteral(": no engine translates %1 to %2 here")
                       .arg(CodeToName(missing.first), CodeToName(missing.second));
    return message;
}

QString Translator::notAvailable(const QString& source, const QString& target) const
{
    return NotAvailableMessage(source, target);
}

EngineRouter::EngineRouter(std::vector<std::unique_ptr<TranslationEngine>> engines)
{
    // Each unique_ptr passes its ownership to a shared_ptr, so both constructors end with the same
    // shared holding.
    for (auto& e : engines)
        m_engines.push_back(std::move(e));
}

EngineRouter::EngineRouter(std::vector<std::shared_ptr<TranslationEngine>> engines) : m_engines(std::move(engines)) {}

EngineRouter::~EngineRouter() = default;

QStringList EngineRouter::pivots() const
{
    // One entry per engine, in the order of m_engines, so that PlanRoute's indexes line up with
    // the engines.
    QStringList list;
    for (const auto& e : m_engines)
        list << e->pivot();
    return list;
}

OffersFunction EngineRouter::offersFunction() const
{
    // The lambda captures this, so it is valid only while the router lives. PlanRoute passes only
    // indexes below the number of pivots.
    return [this](int i, const QString& s, const QString& t) { return m_engines[size_t(i)]->offers(s, t); };
}

EngineRoute EngineRouter::route(const QString& source, const QString& target) const
{
    return PlanRoute(source, target, pivots(), offersFunction());
}

bool EngineRouter::canTranslate(const QString& source, const QString& target) const
{
    // The same language needs no engine; it only has to be a known code.
    if (source == target)
        return CodeToIndex(source) >= 0;
    return route(source, target).ok();
}

QString EngineRouter::notAvailable(const QString& source, const QString& target) const
{
    return NotAvailableMessage(source, target, MissingHalf(source, target, pivots(), offersFunction()));
}

QList<ReachableDirection> EngineRouter::reachableDirections() const
{
    QList<ReachableDirection> list;
    const QStringList pivotList = pivots();
    const OffersFunction offers = offersFunction();
    for (const QString& source : LanguageCodes()) {
        for (const QString& target : LanguageCodes()) {
            if (source == target)
                continue;
            // Every ordered pair of distinct codes is planned with the same pivots and offers
            // snapshot.
            const EngineRoute r = PlanRoute(source, target, pivotList, offers);
            if (!r.ok())
                continue;
            ReachableDirection d{source, target, r.languages, {}};
            for (const RouteLeg& leg : r.legs)
                d.engines << m_engines[size_t(leg.engine)]->label();
            list << d;
        }
    }
    return list;
}

void EngineRouter::translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                             CancelTokenPtr cancel, TranslationDone done)
{
    // The same known language returns the text unchanged, before translate returns.
    if (source == target && CodeToIndex(source) >= 0) {
        done(TranslationResult::success(text));
        return;
    }
    const EngineRoute r = route(source, target);
    if (!r.ok()) {
        done(TranslationResult::failure(notAvailable(source, target)));
        return;
    }
    // Each call holds the engines it runs on, so that settings taken in
    // meanwhile retire them only once the call is done.
    if (r.legs.size() == 1) {
        // The callback captures this shared_ptr, so the engine outlives a router swap until done
        // has run.
        std::shared_ptr<TranslationEngine> engine = m_engines[size_t(r.engine)];
        TranslationEngine& e = *engine;
        e.translate({r.languages, text, format, std::move(cancel)},
                    [engine = std::move(engine), done = std::move(done)](TranslationResult result) {
            done(std::move(result));
        });
        return;
    }
    // Two engines: the second takes the first one's answer, on whatever
    // thread that arrives.
    std::shared_ptr<TranslationEngine> second = m_engines[size_t(r.legs.at(1).engine)];
    const QStringList secondLanguages = r.legs.at(1).languages;
    std::shared_ptr<TranslationEngine> first = m_engines[size_t(r.legs.at(0).engine)];
    TranslationEngine& f = *first;
    // cancel is copied here rather than moved, because the callback checks it again before the
    // second half.
    f.translate({r.legs.at(0).languages, text, format, cancel},
                [first, second, secondLanguages, format, cancel, done](TranslationResult half) {
        // The first half's failure is passed on as it is. A success that arrives after cancelling
        // becomes a cancelled failure, so the second engine is never asked.
        if (!half.ok() || (cancel && cancel->isCancelled())) {
            done(half.ok() ? TranslationResult::failure(CancelledMessage()) : std::move(half));
            return;
        }
        second->translate({secondLanguages, std::move(half.text), format, cancel},
                          [second, done](TranslationResult result) { done(std::move(result)); });
    });
}

} // namespace verbolo::service
