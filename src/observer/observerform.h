#pragma once
// The Observer's window: a small always-on-top window listing the desktop's
// browser windows. The user picks a row, a source and a target language and a
// page translation site, then sends that window to the site ("Translate   Now
// "), or opens a new browser window there ("Translate in New"). It can also
// close the chosen window, hide itself in the tray, start Verbolo and show
// its about box. It reads the sites' hosts and the browser's DevTools address
// from the [Services] section of Verbolo.ini and writes nothing. While no
// browser answers, the list's context menu starts BrowserCommand. What comes
// from a page (titles, addresses) is shown as plain text only.

#include "core/services.h"
#include "observer/shellwindowobserver.h"
#include "web/pageaddress.h"

#include <QList>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QTableWidget;

namespace verbolo {

class TDevToolsWindowList;
class TTrayIconCycler;

struct ObserverEnvironment {
    QString settingsPath;                  // Verbolo.ini; empty: the user's
    TShellWindowList* windowList = nullptr;  // null: the browser of [Services]
    QString programDir;                    // where Verbolo lives; empty: beside the Observer
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr char StartText[] =
        "Ready.                       If nothing appears, start your web browser with its DevTools port "
        "(see BrowserCommand) first.";

    explicit TForm1(const ObserverEnvironment& env = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The status line's text exactly as set; the line itself shows its
    // carriage return as a line break.
    QString StatusText() const { return statusText_; }

    QString SourceLanguage() const { return sourceLanguage_; }
    QString TargetLanguage() const { return targetLanguage_; }
    int WebServer() const { return webServer_; }
    TShellBrowserRef TargetBrowser() const { return targetBrowser_; }
    const ServicesConfig& Services() const { return services_; }
    TShellWindowList* WindowList() const { return windowList_; }
    TShellWindowObserver* ShellWindowObserver1 = nullptr;
    TTrayIconCycler* Cycler() const { return cycler_; }
    // The entries shown, one per row.
    const QList<TShellWindowRef>& Rows() const { return rows_; }

    // Handlers.
    void FormCreate();
    void CB1Select();
    void CB2Select();
    void CBServerSelect();
    void ShellWindowObserver1AddedEntry(TShellWindowObserver* sender, const TShellWindowRef& entry,
                                        const QString& line);
    void ShellWindowObserver1ChangedNumber(TShellWindowObserver* sender, int count);
    void GoButtonClick();
    void NewButtonClick();
    void CloseButtonClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void CT1Click();
    void StartBrowserClick();

    // Controls.
    QTableWidget* ListView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* CB1 = nullptr;
    QComboBox* CB2 = nullptr;
    QComboBox* CBServer = nullptr;
    QPushButton* GoButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label1 = nullptr;
    QSystemTrayIcon* CT1 = nullptr;
    // In the list's context menu, only with a browser reached over DevTools:
    // starts BrowserCommand while nobody answers on the port.
    QAction* StartBrowserAction = nullptr;

signals:
    // The user closed the window: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void RebuildList();
    void SetStatus(const QString& text);
    void ShowCommandFailure(const QString& message);
    void BrowserAnswerChanged();
    TShellWindowRef SelectedEntry() const;

    ObserverEnvironment env_;
    ServicesConfig services_;
    SiteBases bases_;
    QString settingsError_;
    std::unique_ptr<TShellWindowList> ownList_;
    TDevToolsWindowList* devToolsList_ = nullptr;  // ownList_ when it speaks DevTools
    TShellWindowList* windowList_ = nullptr;
    QList<TShellWindowRef> rows_;
    QString sourceLanguage_;
    QString targetLanguage_;
    int webServer_ = 5;
    TShellBrowserRef targetBrowser_;
    QString statusText_;
    TTrayIconCycler* cycler_ = nullptr;
};

} // namespace verbolo
