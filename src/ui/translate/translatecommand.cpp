#include "ui/translate/translatecommand.h"

#include "core/soap/textservices.h"
#include "ui/panes/paneeditor.h"
#include "ui/translate/panetranslationhost.h"

#include <QWidget>

namespace verbolo {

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
    PaneTranslationHost host(&panes_, window_, [this](const QString& text) { emit statusChanged(text); });
    TranslationRun run(host, services);
    QPointer<TranslateCommand> self(this);
    currentRun_ = &run;
    emit runningChanged(true);
    run.run(request);
    if (!self)
        return;  // the window closed during the run
    currentRun_ = nullptr;
    resultText_ = run.ResultText;
    emit runningChanged(false);
}

void TranslateCommand::cancel()
{
    if (currentRun_)
        currentRun_->cancel();
}

} // namespace verbolo
