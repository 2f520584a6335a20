/*
 * Records every translation that ends, lets the user put a recorded one back into the panes and
 * lists, and copies the last translation to the clipboard. It also mutes, in the target list, the
 * languages the selected text service cannot reach from the current source. createAdditions must
 * run after translator_ and the History1, CopyTranslation1 and Engines1 entries exist. It makes
 * the HistoryKeeper, the source-language note and the ServicePairsWatcher and connects them. The
 * watcher is refreshed every 30 seconds and after each run, and its changed signal recolours the
 * target list through markTargets. The history and engines windows are created on first use and
 * kept.
 */
#include "ui/mainwindow.h"

#include "core/languages.h"
#include "core/servicepairs.h"
#include "ui/captions/addedcaptions.h"
#include "ui/frame/mainmenus.h"
#include "ui/history/engineswindow.h"
#include "ui/history/historykeeper.h"
#include "ui/history/historywindow.h"
#include "ui/panes/paneeditor.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/translate/sourcelanguagenote.h"
#include "ui/translate/translatecommand.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

// The kept translations, Copy Translation, the note on the source language
// and the targets the text service cannot reach.
namespace verbolo {

namespace {

// "Server 1 (127.0.0.1:8711)": the menu's name of the service and where it is.
QString serviceName(TextServer server, const ServicesConfig& services)
{
    // The caption comes from the menu table row whose server matches; if none matches it stays
    // empty.
    QString caption;
    for (const ServerMenuEntry& row : ServerMenuEntries) {
        if (row.server == server)
            caption = QString::fromLatin1(row.caption);
    }
    const QUrl url(services.textServiceUrl(TextServerNumber(server)));
    const QString place = url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
    return place.isEmpty() ? caption : caption + QStringLiteral(" (") + place + QLatin1Char(')');
}

// Replaces PANE's text by TEXT as one step that Undo takes back.
void replaceText(QTextEdit* pane, const QString& text)
{
    QTextCursor cursor(pane->document());
    // The edit block makes the select and insert a single undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

} // namespace

void TfrmMain::createAdditions()
{
    // Without a history path, ":memory:" is passed in its place.
    history_ = new HistoryKeeper(environment_.historyPath.isEmpty() ? QStringLiteral(":memory:")
                                                                    : environment_.historyPath,
                                 this);
    sourceNote_ = new SourceLanguageNote(statusBar(), this);
    statusBar()->addPermanentWidget(sourceNote_);
    connect(sourceNote_, &SourceLanguageNote::switchRequested, this, &TfrmMain::chooseSource);
    connect(translator_, &TranslateCommand::translationEnded, this, &TfrmMain::keepTranslation);
    connect(entry("History1"), &QAction::triggered, this, &TfrmMain::History1Click);
    connect(entry("CopyTranslation1"), &QAction::triggered, this, &TfrmMain::CopyTranslation1Click);
    connect(entry("Engines1"), &QAction::triggered, this, &TfrmMain::Engines1Click);

    // The lists follow what the service can translate: asked again now and
    // then, when the window comes to the front and after each run.
    servicePairs_ = new ServicePairsWatcher(this);
    connect(servicePairs_, &ServicePairsWatcher::changed, this, &TfrmMain::markTargets);
    auto* again = new QTimer(this);
    again->setInterval(30000);
    connect(again, &QTimer::timeout, servicePairs_, &ServicePairsWatcher::refresh);
    again->start();
    // Only the change to not running, that is the end of a run, triggers a refresh.
    connect(translator_, &TranslateCommand::runningChanged, servicePairs_, [this](bool running) {
        if (!running)
            servicePairs_->refresh();
    });
}

void TfrmMain::followTextService()
{
    // servicePairs_ exists only after createAdditions, so an earlier call does nothing.
    if (servicePairs_)
        servicePairs_->setDescriptionUrl(services_.textServiceUrl(TextServerNumber(textServer_)));
}

void TfrmMain::markTargets()
{
    const ReachablePairs& pairs = servicePairs_->pairs();
    const QBrush muted = palette().brush(QPalette::Disabled, QPalette::Text);
    // The tooltip names the current source language in the interface language last applied.
    const QString why = AddedText("PairMuted", InterfaceLanguageId(interfaceColumn_)).arg(CodeToName(sourceLanguage_));
    for (int i = 0; i < LanguageCount; ++i) {
        // A source that is not a known code counts every target as reachable. An empty QVariant
        // removes the muted colour and tooltip, restoring the entry's default look.
        const bool reachable = CodeToIndex(sourceLanguage_) < 0 || pairs.reachable(sourceLanguage_, LanguageCodes().at(i));
        cb2_->setItemData(i, reachable ? QVariant() : QVariant(muted), Qt::ForegroundRole);
        cb2_->setItemData(i, reachable ? QVariant() : QVariant(why), Qt::ToolTipRole);
    }
}

void TfrmMain::tellMissingPair()
{
    const ReachablePairs& pairs = servicePairs_->pairs();
    // Says nothing unless both codes are known and the service cannot translate the pair.
    if (CodeToIndex(sourceLanguage_) < 0 || CodeToIndex(targetLanguage_) < 0
        || pairs.reachable(sourceLanguage_, targetLanguage_))
        return;
    const auto language = InterfaceLanguageId(interfaceColumn_);
    // missingHalf gives the two codes of the step the service lacks, which the reason text names.
    const QPair<QString, QString> missing = pairs.missingHalf(sourceLanguage_, targetLanguage_);
    const QString reason =
        AddedText("PairMissingReason", language).arg(CodeToName(missing.first), CodeToName(missing.second));
    SetStatus(AddedText("PairMissing", language).arg(CodeToName(sourceLanguage_), CodeToName(targetLanguage_), reason));
}

int TfrmMain::interfaceColumn() const { return interfaceColumn_; }

void TfrmMain::keepTranslation(const EndedTranslation& translation)
{
    // The service name is worked out when the run is recorded, from the current services settings.
    history_->record(translation, serviceName(translation.textServer, services_));
}

void TfrmMain::History1Click()
{
    // The first call creates the window and connects putBack. Later calls refresh its list before
    // showing it.
    if (!historyWindow_) {
        historyWindow_ = new HistoryWindow(*history_, this);
        historyWindow_->applyLanguage(InterfaceLanguageId(interfaceColumn_));
        connect(historyWindow_, &HistoryWindow::putBack, this, &TfrmMain::putBack);
    } else {
        historyWindow_->refresh();
    }
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

void TfrmMain::Engines1Click()
{
    if (!enginesWindow_) {
        enginesWindow_ = new EnginesWindow(*servicePairs_, this);
        enginesWindow_->applyLanguage(InterfaceLanguageId(interfaceColumn_));
    }
    // The pairs are asked for again each time the window is opened.
    servicePairs_->refresh();
    enginesWindow_->show();
    enginesWindow_->raise();
    enginesWindow_->activateWindow();
}

void TfrmMain::putBack(const HistoryEntry& entry)
{
    // Both panes change as one step each, so Undo brings back what they held.
    replaceText(panes_->source(), entry.sourceText);
    replaceText(panes_->target(), entry.resultText);
    // A list changes only when its code is known. An unknown code leaves that list as it was.
    for (auto [box, code] : {std::pair{cb1_, entry.sourceLanguage}, std::pair{cb2_, entry.targetLanguage}}) {
        if (CodeToIndex(code) >= 0)
            box->setCurrentIndex(CodeToIndex(code));
    }
    // The stored codes and CB2Select change only when both codes are known.
    if (CodeToIndex(entry.sourceLanguage) >= 0 && CodeToIndex(entry.targetLanguage) >= 0) {
        setLanguageCodes(entry.sourceLanguage, entry.targetLanguage);
        CB2Select();
    }
    sourceNote_->dismiss();
    markTargets();
    panes_->source()->setFocus();
}

void TfrmMain::CopyTranslation1Click()
{
    // The last run's whole translation; before any run, the target pane.
    QString text = translator_->lastTranslation();
    // isNull tells "no run yet" apart from an empty translation. An empty but non-null result is
    // copied as it is.
    if (text.isNull()) {
        text = PlainTextOf(*panes_->target()->document());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    QGuiApplication::clipboard()->setText(text);
}

void TfrmMain::chooseSource(const QString& code)
{
    // A code not in the list gives index -1, which leaves CB1 with no selection before CB1Select
    // runs.
    cb1_->setCurrentIndex(CodeToIndex(code));
    CB1Select();
}

} // namespace verbolo
