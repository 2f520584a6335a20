/*
 * Keeps the history store closed until store() is first needed, then opens it with the current
 * limit. Faults go through reportFault, which shows each distinct error text once. A record that
 * works clears the told fault, so the same fault can be told again later.
 */
#include "ui/history/historykeeper.h"

#include "common/appmessages.h"
#include "ui/translate/translatecommand.h"

#include <QWidget>

namespace verbolo {

HistoryKeeper::HistoryKeeper(const QString& path, QWidget* window) : QObject(window), path_(path), window_(window)
{
}

void HistoryKeeper::setSettings(const HistorySettings& settings)
{
    settings_ = settings;
    // A new limit reaches the store at once; store() sets it again before opening.
    store_.setLimit(settings_.limit());
}

HistoryStore* HistoryKeeper::store()
{
    if (!opened_) {
        store_.setLimit(settings_.limit());
        if (!store_.open(path_)) {
            reportFault();
            return nullptr;
        }
        opened_ = true;
        // A damaged file was set aside: say so once.
        if (!store_.setAsidePath().isEmpty())
            reportFault();
    }
    return &store_;
}

void HistoryKeeper::reportFault()
{
    const QString fault = store_.error();
    // An empty error, or the one last shown, shows nothing, so repeated failures of one kind give
    // a single box.
    if (fault.isEmpty() || fault == toldFault_)
        return;
    toldFault_ = fault;
    ShowError(window_, fault);
}

void HistoryKeeper::record(const EndedTranslation& translation, const QString& engine)
{
    if (!settings_.keep || translation.sourceText.isEmpty())
        return;
    HistoryStore* store = this->store();
    if (!store)
        return;
    HistoryEntry entry;
    entry.sourceLanguage = translation.sourceLanguage;
    entry.targetLanguage = translation.targetLanguage;
    entry.engine = engine;
    entry.sourceText = translation.sourceText;
    entry.resultText = translation.resultText;
    if (!store->record(entry)) {
        reportFault();
        return;
    }
    toldFault_.clear();
    emit recorded();
}

} // namespace verbolo
