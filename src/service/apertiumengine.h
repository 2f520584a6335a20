#pragma once
// The Apertium engine: one kept-running chain per installed mode, started on
// first use. Directions among English, French, Spanish, Italian and
// Portuguese that no installed pair covers go through Spanish. Plain text is
// formatted in-process; HTML goes through Apertium's own HTML formatters.

#include "service/apertiumchain.h"
#include "service/translationengine.h"

#include <QMap>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace verbolo::service {

class ApertiumEngine : public TranslationEngine {
public:
    explicit ApertiumEngine(const QString& modesDirectory = DefaultModesDirectory());
    ~ApertiumEngine() override;

    bool canTranslate(const QString& source, const QString& target) const override;
    QString translate(const QString& source, const QString& target, const QString& text,
                      TextFormat format) override;

    // The modes that take SOURCE to TARGET, in order: one for a direct pair,
    // two through Spanish, none when no route exists.
    QStringList route(const QString& source, const QString& target) const;

    // The chain of MODE, started on its first text. Throws EngineError.
    ApertiumChain& chain(const QString& mode);

    // The text that an impossible direction answers.
    static QString NotAvailableMessage(const QString& source, const QString& target);

private:
    QString directMode(const QString& source, const QString& target) const;
    QByteArray runChains(const QStringList& modes, const QByteArray& stream);

    QMap<QString, QString> m_modeFiles;
    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<ApertiumChain>> m_chains;
};

// Runs one of Apertium's formatter programs over INPUT (deshtml, rehtml).
// Throws EngineError.
QByteArray RunFormatter(const QString& program, const QByteArray& input);

} // namespace verbolo::service
