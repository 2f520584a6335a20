#pragma once
// The Apertium engine: kept-running chains for the installed modes, started
// on first use. A mode whose programs or data are missing is left out at
// start, with the reason. Each mode has a pool of chains, one more started
// while all of them are busy, up to the number of processor cores. Plain
// text is formatted in-process and goes through in pieces of PieceLength
// characters, so that the short texts of other callers pass between the
// pieces of a long one and a cancelled call stops after its current piece;
// HTML goes through Apertium's own HTML formatters, and the stream between
// them goes through the chains in pieces of about HtmlPieceBytes, cut at
// sentence ends, likewise. A cancelled call waits for no chain and no
// formatter: its text leaves the queue of its chain. A path of
// three languages runs the stream through two modes without formatting in
// between.

#include "service/engines/apertiumchain.h"
#include "service/engines/translationengine.h"

#include <QMap>
#include <QStringList>
#include <QThreadPool>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace verbolo::service {

class ApertiumEngine : public TranslationEngine {
public:
    static constexpr int PieceLength = 2000;
    static constexpr int HtmlPieceBytes = 8000;

    // CHAINSPERMODE 0: as many as the machine has cores.
    explicit ApertiumEngine(const QString& modesDirectory = DefaultModesDirectory(), int chainsPerMode = 0);
    ~ApertiumEngine() override;

    QString label() const override { return QStringLiteral("the local Apertium engine"); }
    bool offers(const QString& source, const QString& target) const override;
    QString pivot() const override { return QStringLiteral("es"); }
    void translate(TranslationCall call, TranslationDone done) override;

    // The same, blocking on the caller's thread. Throws EngineError.
    QString translateNow(const QStringList& languages, const QString& text, TextFormat format,
                         const CancelTokenPtr& cancel = {});

    // The mode that takes SOURCE to TARGET in one step, or empty.
    QString directMode(const QString& source, const QString& target) const;
    // The installed modes left out, each with why ("ita-spa: cg-proc is not installed").
    QStringList leftOut() const { return m_leftOut; }
    // The modes that can run.
    QStringList modes() const { return m_modeFiles.keys(); }

    // The least busy chain of MODE; a new one when all are busy and the pool
    // has room. Throws EngineError.
    ApertiumChain& chain(const QString& mode);
    // How many chains MODE has now.
    int chainCount(const QString& mode) const;

private:
    struct Pool {
        QList<ApertiumStage> stages;
        std::vector<std::unique_ptr<ApertiumChain>> chains;
    };
    QByteArray runChains(const QStringList& modes, const QByteArray& stream, const CancelTokenPtr& cancel);

    QMap<QString, QString> m_modeFiles;
    QStringList m_leftOut;
    int m_maxChains;
    mutable std::mutex m_mutex;
    std::map<QString, Pool> m_pools;
    QThreadPool m_threads;  // waits on the chains for the callers
};

// Why the mode file at PATH cannot run here (a program or a data file it
// names is missing), or empty when it can.
QString ModeProblem(const QString& modeFile);

// Runs one of Apertium's formatter programs over INPUT (deshtml, rehtml);
// the program is killed as soon as CANCEL (may be null) is cancelled.
// Throws EngineError.
QByteArray RunFormatter(const QString& program, const QByteArray& input, const CancelTokenPtr& cancel = {});

} // namespace verbolo::service
