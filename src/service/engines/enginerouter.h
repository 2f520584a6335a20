#pragma once
// Which engines translate a direction: the first engine, in the order of the
// settings, that takes it in one step; else the first one that takes it in
// two through its own pivot language; else two engines, one for each half,
// through a language both halves share (English first, then the others of
// the ten): French to German through the local engine to English and a
// server from English. Else none, and the call fails with a text that names
// the two languages and, where one half could be translated, the half that
// no engine takes. The router is what the handlers translate with. Its
// engines are shared, so that a router built from changed settings can keep
// the engines whose settings stayed the same.

#include "service/engines/translationengine.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace verbolo::service {

// One engine's part of a route: the languages it takes the text through.
struct RouteLeg {
    int engine = -1;
    QStringList languages;  // source, optional pivot, target
};

struct EngineRoute {
    int engine = -1;        // the first leg's engine, in the engines' order; -1: no route
    QStringList languages;  // every language the text passes through, source first
    QList<RouteLeg> legs;   // one per engine used: one, or two joined at a shared language
    bool ok() const { return engine >= 0; }
};

using OffersFunction = std::function<bool(int, const QString&, const QString&)>;

// The route of SOURCE to TARGET among engines that each have a pivot in
// PIVOTS (empty: none) and take a direction in one step when
// OFFERS(engine, source, target).
EngineRoute PlanRoute(const QString& source, const QString& target, const QStringList& pivots,
                      const OffersFunction& offers);

// The half of SOURCE to TARGET that no engine takes, as a source and target
// pair, when the other half through English can be translated; else the
// whole direction.
QPair<QString, QString> MissingHalf(const QString& source, const QString& target, const QStringList& pivots,
                                    const OffersFunction& offers);

// "Translation from German to English is not available".
QString NotAvailableMessage(const QString& source, const QString& target);
// The same, followed by the missing half when it is not the whole: "...: no
// engine translates English to German here".
QString NotAvailableMessage(const QString& source, const QString& target, const QPair<QString, QString>& missing);

class EngineRouter : public Translator {
public:
    explicit EngineRouter(std::vector<std::unique_ptr<TranslationEngine>> engines);
    explicit EngineRouter(std::vector<std::shared_ptr<TranslationEngine>> engines);
    ~EngineRouter() override;

    bool canTranslate(const QString& source, const QString& target) const override;
    void translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                   CancelTokenPtr cancel, TranslationDone done) override;

    QString notAvailable(const QString& source, const QString& target) const override;
    QList<ReachableDirection> reachableDirections() const override;

    EngineRoute route(const QString& source, const QString& target) const;
    const std::vector<std::shared_ptr<TranslationEngine>>& engines() const { return m_engines; }

private:
    QStringList pivots() const;
    OffersFunction offersFunction() const;

    std::vector<std::shared_ptr<TranslationEngine>> m_engines;
};

} // namespace verbolo::service
