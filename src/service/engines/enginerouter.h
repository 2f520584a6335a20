#pragma once
// Which engine translates a direction: the first engine, in the order of the
// settings, that takes it in one step; else the first one that takes it in
// two through its pivot language; else none, and the call fails with the
// text that names the two languages. The router is what the handlers
// translate with.

#include "service/engines/translationengine.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace verbolo::service {

struct EngineRoute {
    int engine = -1;        // index in the engines' order; -1: no route
    QStringList languages;  // source, optional pivot, target
    bool ok() const { return engine >= 0; }
};

// The route of SOURCE to TARGET among engines that each have a pivot in
// PIVOTS (empty: none) and take a direction in one step when
// OFFERS(engine, source, target).
EngineRoute PlanRoute(const QString& source, const QString& target, const QStringList& pivots,
                      const std::function<bool(int, const QString&, const QString&)>& offers);

// "Translation from German to English is not available".
QString NotAvailableMessage(const QString& source, const QString& target);

class EngineRouter : public Translator {
public:
    explicit EngineRouter(std::vector<std::unique_ptr<TranslationEngine>> engines);
    ~EngineRouter() override;

    bool canTranslate(const QString& source, const QString& target) const override;
    void translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                   CancelTokenPtr cancel, TranslationDone done) override;

    EngineRoute route(const QString& source, const QString& target) const;
    const std::vector<std::unique_ptr<TranslationEngine>>& engines() const { return m_engines; }

private:
    std::vector<std::unique_ptr<TranslationEngine>> m_engines;
};

} // namespace verbolo::service
