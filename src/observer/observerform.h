#pragma once
// The Observer's window: a small always-on-top window listing the desktop's
// browser windows. The user picks a row, a source and a target language and a
// page translation site, then sends that window to the site ("Translate   Now
// "), or opens a new browser window there ("Translate in New"). It can also
// close the chosen window, hide itself in the tray, start Verbolo and show
// its about box. It reads the sites' hosts and the browser's DevTools address
// from the [Services] section of Verbolo.ini and writes nothing. While no
// browser answers, the list's context menu starts BrowserCommand. What comes
// from a page (titles, addresses) is shown as plain text only. What it says
// of the watched browser follows the interface language of Verbolo.

#include "core/services.h"
#include "observer/observertexts.h"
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
class LocalServiceStarter;
}

namespace verbolo::observer {
class TBrowserWindowList;
class TTrayIconCycler;

struct ObserverEnvironment {
    QString settingsPath;                  // Verbolo.ini; empty: the user's
    TShellWindowList* windowList = nullptr;  // null: the browser of [Services]
    QString programDir;                    // where Verbolo lives; empty: beside the Observer
    // Starts the local service for sites at 127.0.0.1:8711; null: one of its own.
    LocalServiceStarter* serviceStarter = nullptr;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const ObserverEnvironment& env = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The status line's text exactly as set; the line itself shows its
    // carriage return as a line break.
    QString StatusText() const { return statusText_; }
    // The texts beyond the design, in the interface language Verbolo shows.
    const ObserverTexts& Texts() const { return texts_; }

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
    // Shown while no browser answers at the watched address.
    QPushButton* StartBrowserButton = nullptr;
    QLabel* Label1 = nullptr;
    QSystemTrayIcon* CT1 = nullptr;
    // In the list's context menu, only with a browser watched at its remote
    // port: starts BrowserCommand while nobody answers on the port.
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
    void UpdateBrowserControls();
    // The browser of the [Services] settings; PROBLEM says why none can be.
    std::unique_ptr<TBrowserWindowList> MakeBrowserList(QString* problem);
    QString StartingText() const;
    // Which browser is watched at which address, or why none is.
    QString BrowserStatus() const;
    TShellWindowRef SelectedEntry() const;
    // False, with the status line saying why, when the chosen site is the
    // local service and it neither answers nor can be started.
    bool EnsureLocalSite();

    ObserverEnvironment env_;
    ServicesConfig services_;
    SiteBases bases_;
    QString settingsError_;
    ObserverTexts texts_;
    std::unique_ptr<TBrowserWindowList> ownList_;
    TBrowserWindowList* browserList_ = nullptr;  // ownList_: the browser of [Services]
    bool browserStatusShown_ = false;
    TShellWindowList* windowList_ = nullptr;
    QList<TShellWindowRef> rows_;
    QString sourceLanguage_;
    QString targetLanguage_;
    int webServer_ = 5;
    TShellBrowserRef targetBrowser_;
    QString statusText_;
    TTrayIconCycler* cycler_ = nullptr;
    std::unique_ptr<LocalServiceStarter> ownStarter_;
};

} // namespace verbolo::observer
