#pragma once
// TfrmMain, the main window of Verbolo: the toolbar, the menus, the source and
// target panes, the web view controls and the status line, with the state and
// the event handlers of every command. The handlers live in one source file
// per concern (mainwindow_*.cpp); the work that is more than a few lines sits
// in plain classes that tests drive without a screen.

#include "core/inifile.h"
#include "core/services.h"
#include "core/settings.h"
#include "web/pageaddress.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTextCharFormat;
class QTextEdit;
class QToolButton;
class QWidget;

namespace verbolo {

// What the window takes from its surroundings at creation. Tests point it at
// their own settings file and install language.
struct MainWindowEnvironment {
    QString settingsPath;     // Verbolo.ini; empty: the user's config folder
    QString installLanguage;  // Windows language identifier; null: from the locale
    static MainWindowEnvironment fromSystem();
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(const MainWindowEnvironment& env = MainWindowEnvironment::fromSystem(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---- settings and start-up state -------------------------------------
    MainWindowEnvironment environment;
    QString SettingsPath;          // the file read at start and written at close
    QString InstallLanguageId;     // "040C" and so on
    IniFile settingsFile;          // the file as read, so that writing keeps the rest
    ServicesConfig Services;       // [Services], read only
    Options options;               // [Options]
    QString InterfaceLanguage;     // [Interface] Language
    QString SourceLanguage;        // codes; may hold any text (see start-up)
    QString TargetLanguage;

    int TextServer = 1;            // 1..3
    int WebServer = 5;             // 1..7
    int TranslationSwitch = 1;     // 1: pages go through the site
    int ViewMode = 0;              // 0 text view, 1 web view
    int ActivePane = 0;            // 0 none yet, 1 source, 2 target

    // ---- browser mode state ----------------------------------------------
    QString LastNavURL;
    int CtrlHintShown = 0;
    int TypedURLCount = 0;
    QString BrowserStartPage;
    QString HomePageURL;

    // ---- controls (objectName() is the control's name) --------------------
    QWidget* Panel1 = nullptr;
    QToolButton *OpenBtn = nullptr, *SaveBtn = nullptr, *TransBtn = nullptr, *ClearBtn = nullptr,
                *BitBtn6 = nullptr, *FontBtn = nullptr;
    QToolButton *BoldBtn = nullptr, *ItalicBtn = nullptr, *UnderlineBtn = nullptr,
                *LeftBtn = nullptr, *CentreBtn = nullptr, *RightBtn = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SetBtn = nullptr,
                *HelpBtn = nullptr, *SpeedButton5 = nullptr;
    QToolButton *BackBtn = nullptr, *ForwardBtn = nullptr, *StopBtn = nullptr, *RefreshBtn = nullptr,
                *GoBtn = nullptr, *HomeBtn = nullptr, *ObBtn = nullptr, *TextBtn = nullptr;
    QComboBox *CB1 = nullptr, *CB2 = nullptr;
    QLabel* LblAddress = nullptr;
    QComboBox* URLs = nullptr;
    QToolButton* ReTranBtn = nullptr;
    QComboBox* CBServer = nullptr;
    QLabel* LblMode = nullptr;
    QPushButton* ChangeBtn = nullptr;
    QWidget* WebArea = nullptr;    // holds WebBrowser1 once it exists
    QTextEdit *Memo1 = nullptr, *Memo2 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;  // hidden: the piece being translated
    QLabel* StatusBar1 = nullptr;     // the status line's one text panel

    QMenu *N1 = nullptr, *Edit1 = nullptr, *ranslate1 = nullptr, *Server1 = nullptr,
          *Screen1 = nullptr, *Voice1 = nullptr, *Preference1 = nullptr, *Help1 = nullptr;
    QAction *Opensourcefile1 = nullptr, *Open1 = nullptr, *Print1 = nullptr,
            *PrinterSetup1 = nullptr, *Exit1 = nullptr;
    QAction *Undo1 = nullptr, *Redo1 = nullptr, *Copy1 = nullptr, *Cut1 = nullptr,
            *Paste1 = nullptr, *SelectAll1 = nullptr, *Find1 = nullptr, *Replace1 = nullptr;
    QAction* ranslateSinglethreaded1 = nullptr;
    QAction *XMethodMenu = nullptr, *Xmethod2001 = nullptr, *VelociGenMenu = nullptr;
    QAction *English1 = nullptr, *French1 = nullptr, *Spanish1 = nullptr, *German1 = nullptr,
            *Italian1 = nullptr, *Portuguese1 = nullptr, *Korean1 = nullptr,
            *Japanese1 = nullptr, *Chinese1 = nullptr;
    QAction *ranslate2 = nullptr, *Network1 = nullptr, *ProxySettings1 = nullptr;
    QAction *Manual1 = nullptr, *Update1 = nullptr, *Homepage1 = nullptr, *About1 = nullptr;
    QMenu* PopMenu = nullptr;
    QAction *Undo2 = nullptr, *Redo2 = nullptr, *Clear1 = nullptr, *Copy2 = nullptr,
            *Paste2 = nullptr, *Cut2 = nullptr, *SelectAll2 = nullptr, *Find2 = nullptr,
            *Replace2 = nullptr, *AutoWrap1 = nullptr;

    // ---- helpers ----------------------------------------------------------
    void SetStatus(const QString& text);
    QString StatusText() const;
    // The window's outer size (frame included), as the layout rules use it.
    QSize OuterSize() const;

public slots:
    // start-up and settings
    void FormCreate();
    bool FormCloseQuery();   // writes the settings file; true lets the close go on
    void FormActivate();
    void FormResize();
    // languages
    void CB1Select();
    void CB2Select();
    void SetBtnClick();
    void Memo1Enter();
    void Memo2Enter();

    // text services and the translation run
    void XMethodMenuClick();
    void Xmethod2001Click();
    void VelociGenMenuClick();
    void TransBtnClick();

    // panes and editing commands
    void OpenBtnClick();
    void SaveBtnClick();
    void Print1Click();
    void SpeedButton2Click();
    void PrinterSetup1Click();
    void Exit1Click();
    void Undo2Click();
    void Redo2Click();
    void Clear1Click();
    void Copy2Click();
    void Paste2Click();
    void Cut2Click();
    void SelectAll2Click();
    void Find1Click();
    void Replace1Click();
    void AutoWrap1Click();
    void PopMenuPopup();
    void ClearBtnClick();
    void BitBtn6Click();
    void FontBtnClick();
    void BoldBtnClick();
    void ItalicBtnClick();
    void UnderlineBtnClick();
    void LeftBtnClick();
    void CentreBtnClick();
    void RightBtnClick();
    void SpeedButton1Click();
    void FindDialog1Find();
    void ReplaceDialog1Replace();

    // web view
    void SpeedButton5Click();
    void TextBtnClick();
    void GoBtnClick();
    void URLsKeyDown(int key);
    void URLsSelect();
    void HomeBtnClick();
    void ReTranBtnClick();
    void ChangeBtnClick();
    void CBServerSelect();
    void BackBtnClick();
    void ForwardBtnClick();
    void StopBtnClick();
    void RefreshBtnClick();
    void WebBrowser1BeforeNavigate2(const QString& url, bool isMainFrame);
    void WebBrowser1ProgressChange(int progress, int progressMax);
    void WebBrowser1DocumentComplete();
    void LayoutWebView();
    void GoToAddress();

    // result export and program launches
    void HelpBtnClick();
    void ObBtnClick();

    // options, interface languages, about and help links
    void ranslate2Click();
    void Network1Click();
    void ProxySettings1Click();
    void English1Click();
    void French1Click();
    void Spanish1Click();
    void German1Click();
    void Italian1Click();
    void Portuguese1Click();
    void Japanese1Click();
    void Chinese1Click();
    void About1Click();
    void Manual1Click();
    void Update1Click();
    void Homepage1Click();

public:
    QString TargetCharset() const;
    // Runs the interface language command whose stored name is NAME; false
    // when no command applies it ("Korean" and any other text).
    bool ApplyInterfaceLanguage(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildPanes();
    void buildWebControls();
    void connectHandlers();
    void fillLanguageList(QComboBox* box);
    static void SelectByName(QComboBox* box, const QString& name);

    bool closing_ = false;

    // ---- text translation run (mainwindow_translate.cpp) -------------------
    void SetTransportProxy(const QString& proxy);  // start-up hands the proxy over
    void CancelRunningTranslation();               // the window closes during a run
public:
    // The three transports HTTPRIO1..3, made from [Services] at first use.
    class TextServices& Transports();
    QString ResultText;                            // what the last service call returned
    bool TranslationRunning() const { return currentRun_ != nullptr; }
private:
    class TextServices* transports_ = nullptr;     // child of the window
    class TranslationRun* currentRun_ = nullptr;   // the run in progress

    // ---- panes and editing commands (mainwindow_panes.cpp) -----------------
public:
    void InitPanes();                              // context menu, find and replace dialogs
    QTextEdit* FocusedPane() const;                // the source pane if focused, else the target
    QTextEdit* ActivePaneEditor() const;           // the pane ActivePane names, or null
    // Where the formatting commands write: the active pane's selection, or
    // its typing format when nothing is selected.
    class TextAttributes CurrentAttributes();
    // Empties a pane as one step that Undo takes back; resets its modified flag.
    void ClearPane(QTextEdit* pane);
    // The standard dialogs; tests put scripted ones in place.
    class PaneDialogs& Dialogs();
    void SetPaneDialogs(std::shared_ptr<class PaneDialogs> dialogs);
    QPrinter* Printer();                           // kept for the run: the printer setup's choices
    class FindDialog* FindDialog1 = nullptr;
    class ReplaceDialog* ReplaceDialog1 = nullptr;
    std::shared_ptr<QTextCharFormat> Scratch;       // FontDialog1's font, the scratch format
    QColor ColorDialog1Color;                      // the colour chosen last (black at first)
private:
    void ToggleStyle(int style);
    void AlignSource(Qt::Alignment alignment);
    std::shared_ptr<class PaneDialogs> paneDialogs_;
    std::shared_ptr<QPrinter> printer_;
    QObject* findRequester_ = nullptr;             // the dialog whose Find Next was pressed

    // ---- web view (mainwindow_web.cpp) --------------------------------------
    void InitSiteBases();                          // start-up stores the site bases
public:
    SiteBases SiteBase;                            // sites 1..7, Verbolo's form
    // The embedded browser, made the first time the web view shows; null
    // before, or when it cannot be started.
    class Browser* WebBrowser1() const { return webBrowser_.get(); }
    // Where the desktop browser's start page and typed addresses come from;
    // empty fields: the user's own profile folders.
    QString BrowserProfileHome, BrowserProfileConfigHome;
private:
    bool EnsureBrowser(bool report);               // makes the browser on first use
    bool NavigateBrowser(const QString& address);  // navigate, or the error box
    void ReadBrowserHistory();                     // start page and typed addresses
    std::shared_ptr<class Browser> webBrowser_;
    bool browserFailed_ = false;                   // the module could not be loaded
    QString reWrapSent_;                           // a site address sent, not yet announced

    // ---- result export (mainwindow_export.cpp) ------------------------------
public:
    // Where the Viewer command writes the result files; empty: beside the
    // running program, where the viewer reads them. Tests point it elsewhere.
    QString ExportDirectory;
    QString ResultDirectory() const;
private:

    // ---- options, interface languages, about (mainwindow_interface.cpp) -----
public:
    int OptionsPage = 0;           // 1..3: the tab sheet the next Options dialog shows first
    void ShowOptions();            // edits `options` in memory; OK stores, Cancel keeps
private:
    void ApplyLanguageColumn(int language);  // one column of the caption table
};

} // namespace verbolo
