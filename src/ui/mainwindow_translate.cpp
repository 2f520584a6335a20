#include "ui/mainwindow.h"

#include "core/soap/textservices.h"
#include "core/translationrun.h"
#include "common/appmessages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

// Text services and the translation run.
namespace verbolo {

namespace {

// The run's view of the main window: the panes, the status line, the
// cursor and the message boxes.
class WindowTranslationHost : public TranslationHost {
public:
    explicit WindowTranslationHost(TfrmMain* window) : w(window) {}

    bool sourceModified() const override { return w && w->Memo1->document()->isModified(); }
    QString sourceText() const override { return w ? w->Memo1->toPlainText() : QString(); }
    int sourceLength() const override { return w ? w->Memo1->document()->characterCount() - 1 : 0; }
    QChar sourceCharAt(int position) const override
    {
        return w ? w->Memo1->document()->characterAt(position) : QChar();
    }

    void selectSource(int start, int length) override
    {
        if (!w)
            return;
        QTextCursor c(w->Memo1->document());
        const int end = qMin(start + length, w->Memo1->document()->characterCount() - 1);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        w->Memo1->setTextCursor(c);
    }

    // The selection as plain text: paragraph and line separators become line
    // breaks and non-breaking spaces plain ones, as in the pane's plain text.
    // (Read straight from the document: a selection fragment would copy the
    // piece into a document of its own.)
    QString selectedSourceText() const override
    {
        if (!w)
            return QString();
        QString text = w->Memo1->textCursor().selectedText();
        for (QChar& c : text) {
            switch (c.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:
            case 0xFDD1:
                c = QLatin1Char('\n');
                break;
            case QChar::Nbsp:
                c = QLatin1Char(' ');
                break;
            default:
                break;
            }
        }
        return text;
    }

    void appendTargetLine(const QString& text) override
    {
        if (!w)
            return;
        QTextCursor c(w->Memo2->document());
        c.movePosition(QTextCursor::End);
        // An empty last line (an empty pane, or a text that ends with a line
        // break) takes the text; otherwise it goes on a line of its own.
        if (!c.block().text().isEmpty())
            c.insertBlock();
        c.insertText(text);
    }

    void appendTargetText(const QString& text) override
    {
        if (!w)
            return;
        QTextCursor c(w->Memo2->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }

    void setPieceText(const QString& text) override
    {
        if (w)
            w->Memo3->setPlainText(text);
    }

    void setStatus(const QString& text) override
    {
        if (w)
            w->SetStatus(text);
    }

    void setBusyCursor(bool busy) override
    {
        if (busy == busy_)
            return;
        busy_ = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    void processMessages() override { QCoreApplication::processEvents(); }

    void focusTarget() override
    {
        if (w && w->isVisible())
            w->Memo2->setFocus();
    }

    void showMessage(const QString& text, const QString& title) override { ShowMessage(w, text, title); }
    void showError(const QString& text) override { ShowError(w, text); }

    ~WindowTranslationHost() override { setBusyCursor(false); }

private:
    QPointer<TfrmMain> w;
    bool busy_ = false;
};

} // namespace

TextServices& TfrmMain::Transports()
{
    if (!transports_)
        transports_ = new TextServices(Services, this);
    return *transports_;
}

// Exactly one of the three entries carries the check mark. The captions and
// the service numbers cross: "Server 2" is service 3, "Server 3" service 2.
void TfrmMain::XMethodMenuClick()
{
    XMethodMenu->setChecked(true);
    Xmethod2001->setChecked(false);
    VelociGenMenu->setChecked(false);
    TextServer = 1;
}

void TfrmMain::Xmethod2001Click()
{
    TextServer = 3;
    Xmethod2001->setChecked(true);
    XMethodMenu->setChecked(false);
    VelociGenMenu->setChecked(false);
}

void TfrmMain::VelociGenMenuClick()
{
    VelociGenMenu->setChecked(true);
    XMethodMenu->setChecked(false);
    Xmethod2001->setChecked(false);
    TextServer = 2;
}

void TfrmMain::TransBtnClick()
{
    // One run at a time: the button and the menu entry stay disabled until
    // the run ends, so two runs never share the result.
    if (currentRun_ || closing_)
        return;
    RunRequest request;
    request.textServer = TextServer;
    request.sourceLanguage = SourceLanguage;
    request.targetLanguage = TargetLanguage;
    request.sourceListText = CB1->currentText();
    request.targetListText = CB2->currentText();
    request.multiThreading = options.multiThreading;
    request.mtQuote = options.mtQuote;

    TextServices& services = Transports();
    services.SetTimeOut(options.timeOut);
    WindowTranslationHost host(this);
    TranslationRun run(host, services);
    QPointer<TfrmMain> self(this);
    currentRun_ = &run;
    TransBtn->setEnabled(false);
    ranslateSinglethreaded1->setEnabled(false);
    run.run(request);
    if (!self)
        return;
    currentRun_ = nullptr;
    TransBtn->setEnabled(true);
    ranslateSinglethreaded1->setEnabled(true);
    ResultText = run.ResultText;
}

void TfrmMain::CancelRunningTranslation()
{
    if (currentRun_)
        currentRun_->cancel();
}

void TfrmMain::SetTransportProxy(const QString& proxy)
{
    Transports().SetProxy(proxy);
}

} // namespace verbolo
