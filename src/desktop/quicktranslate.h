#pragma once
// QuickTranslate, the short way: text from the selection or the clipboard
// (or from another program through the bus) is translated through the main
// program's translator and shown in the result popup near the pointer.
//
// Languages: the source is the recognised language of the text where it can
// be recognised, else the main window's source; the target is the main
// window's target. A text already in the target language goes the other way,
// into the main window's source language.
//
// One translation at a time: a request that comes while one runs (the
// translator lets events through while it waits) is served after it.

#include "desktop/desktopactions.h"
#include "desktop/desktoptexts.h"
#include "desktop/resultpopup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace verbolo {

class DesktopHost;
class Speaker;

// The pair a quick translation uses: FROM and TO as given when not empty,
// else RECOGNISED or the window's source, and the window's target; a source
// equal to the target turns to the window's source. Empty TO: nothing to do.
struct QuickPair {
    QString from;
    QString to;
};
QuickPair ChooseQuickPair(const QString& from, const QString& to, const QString& recognised,
                          const QString& windowSource, const QString& windowTarget);

class QuickTranslate : public QObject, public DesktopActions {
    Q_OBJECT
public:
    explicit QuickTranslate(DesktopHost& host, QObject* parent = nullptr);
    ~QuickTranslate() override;

    void translateSelection() override;
    void translateClipboard() override;
    void translate(const QString& text, const QString& from, const QString& to, Done done) override;
    void showMainWindow() override;

    // Translates TEXT into the popup.
    void popUp(const QString& text);

    ResultPopup* popup() const { return popup_; }
    Speaker& speaker();

signals:
    // The popup shows a translation or a message (benchmarks and tests wait for it).
    void popupShown();

private:
    // Runs TEXT through the translator for PAIR; DONE gets the outcome.
    void run(const QString& text, const QuickPair& pair, const std::function<void(bool, const QString&)>& done);
    void serveNext();
    void copyResult();
    void speakResult();
    void openResult();
    void showPopup();

    DesktopHost& host_;
    QPointer<ResultPopup> popup_;
    std::unique_ptr<Speaker> speaker_;
    bool busy_ = false;
    std::deque<std::function<void()>> waiting_;
};

} // namespace verbolo
