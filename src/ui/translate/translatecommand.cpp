#include "ui/translate/translatecommand.h"

#include "common/localservice.h"
#include "core/soap/textservices.h"
#include "ui/panes/paneeditor.h"
#include "ui/translate/panetranslationhost.h"

#include <QWidget>

namespace verbolo {

namespace {

// The transports as the run sees them, with the local service started
// before a call that goes to it.
class LocalServiceFirst : public TextTranslator {
public:
    LocalServiceFirst(TextTranslator& inner, const ServicesConfig& services, LocalServiceStarter* starter,
                      std::function<void(const QString&)> status)
        : inner_(inner), services_(services), starter_(starter), status_(std::move(status))
    {
    }
    QString TranslateText(int textServer, const QString& pair, const QString& text) override
    {
        // A service that stays silent fails the call below with its own error.
        if (starter_ && PointsAtLocalService(services_.textServiceUrl(textServer)))
            starter_->ensureRunning(status_);
        return inner_.TranslateText(textServer, pair, text);
    }
    void cancel() override { inner_.cancel(); }
    void resetCancel() override { inner_.resetCancel(); }

private:
    TextTranslator& inner_;
    const ServicesConfig& services_;
    LocalServiceStarter* starter_;
    std::function<void(const QString&)> status_;
};

// The panes' host that also gathers what the run adds to the target pane:
// the translation, whole or piece by piece.
class GatheringHost : public PaneTranslationHost {
public:
    using PaneTranslationHost::PaneTranslationHost;
    void appendTargetLine(const QString& text) override
    {
        gathered += text;
        PaneTranslationHost::appendTargetLine(text);
    }
    void appendTargetText(const QString& text) override
    {
        gathered += text;
        PaneTranslationHost::appendTargetText(text);
    }
    QString gathered;
};

} // namespace

TranslateCommand::TranslateCommand(PaneEditor& panes, QWidget* window)
    : QObject(window), panes_(panes), window_(window)
{
}

TranslateCommand::~TranslateCommand() = default;

TextServices& TranslateCommand::transports()
{
    if (!transports_)
        transports_ = new TextServices(services_, this);
    return *transports_;
}

void TranslateCommand::setProxy(const QString& proxy) { transports().SetProxy(proxy); }

void TranslateCommand::run(const RunRequest& request, int timeOut)
{
    // One run at a time, so two runs never share the result.
    if (currentRun_)
        return;
    TextServices& services = transports();
    services.SetTimeOut(timeOut);
    const auto status = [this](const QString& text) { emit statusChanged(text); };
    GatheringHost host(&panes_, window_, status);
    EndedTranslation ended;
    ended.sourceLanguage = request.sourceLanguage;
    ended.targetLanguage = request.targetLanguage;
    ended.textServer = request.textServer;
    // The text as the run reads it; a run that ends well sent all of it.
    if (host.sourceModified())
        ended.sourceText = host.sourceText();
    LocalServiceFirst translator(services, services_, starter_, status);
    TranslationRun run(host, translator);
    QPointer<TranslateCommand> self(this);
    currentRun_ = &run;
    emit runningChanged(true);
    const TranslationRun::Outcome outcome = run.run(request);
    if (!self)
        return;  // the window closed during the run
    currentRun_ = nullptr;
    resultText_ = run.ResultText;
    if (outcome == TranslationRun::Outcome::Done) {
        ended.resultText = std::move(host.gathered);
        lastTranslation_ = ended.resultText.isNull() ? QString(QLatin1String("")) : ended.resultText;
    }
    emit runningChanged(false);
    if (outcome == TranslationRun::Outcome::Done)
        emit translationEnded(ended);
}

void TranslateCommand::cancel()
{
    if (currentRun_)
        currentRun_->cancel();
}

} // namespace verbolo
