#pragma once
// TranslateCommand, the translate part of the main window: it runs the text
// translation run over the panes part (the source pane's text in, the
// translation added to the target pane, the piece being translated in the
// hidden piece field) and owns the three text service transports. One run at
// a time; the window wires the Translate button, its menu entry and Ctrl+T
// to it and greys them while runningChanged says a run is going. Before a
// call to a text service at the local default place (127.0.0.1:8711) it has
// the local service started when nothing answers there. Each run that ends
// well is reported whole (translationEnded) for the history and for Copy
// Translation.

#include "core/services.h"
#include "core/translationrun.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace verbolo {

// What a run that ended well gave: the source pane's text, the whole
// translation (all the pieces of a split run), the languages and the service.
struct EndedTranslation {
    QString sourceLanguage;   // codes
    QString targetLanguage;
    QString sourceText;
    QString resultText;
    TextServer textServer = TextServer::One;
};

class LocalServiceStarter;
class PaneEditor;
class TextServices;

class TranslateCommand : public QObject {
    Q_OBJECT
public:
    // Message boxes open over WINDOW.
    TranslateCommand(PaneEditor& panes, QWidget* window);

    // The transports' addresses; set before their first use.
    void setServices(const ServicesConfig& services) { services_ = services; }
    // Starts the local service when needed; the window owns it.
    void setServiceStarter(LocalServiceStarter* starter) { starter_ = starter; }
    ~TranslateCommand() override;

    // The three transports HTTPRIO1..3, made at first use.
    TextServices& transports();
    void setProxy(const QString& proxy);

    // Runs REQUEST to its end, each service call limited to TIMEOUT ms; a
    // second call during a run does nothing.
    void run(const RunRequest& request, int timeOut);
    // Ends the run in progress, if any (the window closes during a run).
    void cancel();
    bool running() const { return currentRun_ != nullptr; }
    QString resultText() const { return resultText_; }  // what the last service call returned
    // The whole translation of the last run that ended well; null before.
    QString lastTranslation() const { return lastTranslation_; }

signals:
    void statusChanged(const QString& text);
    void runningChanged(bool running);
    void translationEnded(const verbolo::EndedTranslation& translation);

private:
    PaneEditor& panes_;
    ServicesConfig services_;
    QWidget* window_;
    TextServices* transports_ = nullptr;     // child of this command
    TranslationRun* currentRun_ = nullptr;
    LocalServiceStarter* starter_ = nullptr;
    QString resultText_;
    QString lastTranslation_;
};

} // namespace verbolo
