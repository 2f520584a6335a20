#pragma once
// TfrmMain, the main window of Verbolo: the frame around three parts. The
// window keeps the caption, the menus, the toolbar, the two language lists,
// the Server and Interface menus, the status line, start-up and close; the
// panes part (PaneEditor), the web view part (WebView) and the translate
// command (TranslateCommand) do the rest; MainToolbar and BuildMainMenus make
// the toolbar and the menus. The wiring of the controls and the Server menu
// live in mainwindow_wiring.cpp; the options, interface-language, about and
// help commands in mainwindow_interface.cpp; the kept translations, Copy
// Translation, the note on the source language and the muted targets that
// the text service cannot reach in mainwindow_history.cpp.

#include "core/inifile.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/textserver.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;

namespace verbolo {

class EnginesWindow;
class HistoryKeeper;
class HistoryWindow;
class ClientScroller;
class LocalServiceStarter;
class MainToolbar;
class ServicePairsWatcher;
class SourceLanguageNote;
struct EndedTranslation;
struct HistoryEntry;
class PaneEditor;
class TranslateCommand;
class WebView;

// What the window takes from its surroundings at creation. Tests point it at
// their own settings file and install language.
struct MainWindowEnvironment {
    QString settingsPath;     // Verbolo.ini; empty: the user's config folder
    QString installLanguage;  // Windows language identifier; null: from the locale
    // Starts the local service before text services and sites at
    // 127.0.0.1:8711 are used; null: the window's own, which starts the
    // VerboloService beside the program.
    LocalServiceStarter* serviceStarter = nullptr;
    // The kept translations' database; empty: kept for this run only.
    QString historyPath;
    static MainWindowEnvironment fromSystem();
};

// Which view fills the window below the toolbar.
enum class ViewMode { Text, Web };

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(const MainWindowEnvironment& env = MainWindowEnvironment::fromSystem(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The three parts.
    PaneEditor& panes() const { return *panes_; }
    WebView& webView() const { return *webView_; }
    TranslateCommand& translator() const { return *translator_; }
    HistoryKeeper& history() const { return *history_; }
    SourceLanguageNote& sourceNote() const { return *sourceNote_; }
    HistoryWindow* historyWindow() const { return historyWindow_; }  // null until first shown
    EnginesWindow* enginesWindow() const { return enginesWindow_; }  // null until first shown
    // What the selected text service can translate, as far as it says.
    ServicePairsWatcher& servicePairs() const { return *servicePairs_; }

    void SetStatus(const QString& text);
    QString StatusText() const;
    // The window's outer size (frame included), as the layout rules use it.
    QSize OuterSize() const;

    // The state the commands work with.
    ViewMode viewMode() const { return viewMode_; }
    TextServer textServer() const { return textServer_; }
    QString sourceLanguage() const { return sourceLanguage_; }   // codes; may hold any text
    QString targetLanguage() const { return targetLanguage_; }
    void setLanguageCodes(const QString& source, const QString& target);
    QString interfaceLanguage() const { return interfaceLanguage_; }
    void setInterfaceLanguage(const QString& name) { interfaceLanguage_ = name; }
    const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }
    const ServicesConfig& services() const { return services_; }
    int optionsPage() const { return optionsPage_; }
    QString TargetCharset() const;
    // Where the Viewer command writes the result files; empty: where the
    // viewer reads them (ResultDirectory() of resultplace.h). Tests point it
    // elsewhere.
    void setExportDirectory(const QString& directory) { exportDirectory_ = directory; }
    QString ResultDirectory() const;
    // Runs the interface language command whose stored name is NAME; false
    // when no command applies it ("Korean" and any other text).
    bool ApplyInterfaceLanguage(const QString& name);

public slots:
    // start-up and close
    void FormCreate();
    bool FormCloseQuery();   // writes the settings file; true lets the close go on
    void FormResize();
    void Exit1Click();
    // languages
    void CB1Select();
    void CB2Select();
    void SetBtnClick();
    // text services and the translation run
    void XMethodMenuClick();
    void Xmethod2001Click();
    void VelociGenMenuClick();
    void TransBtnClick();
    // the kept translations and the clipboard
    void History1Click();
    void CopyTranslation1Click();
    void Engines1Click();
    // views
    void SpeedButton2Click();   // print the translation, or how to print a page
    void SpeedButton5Click();   // the web view
    void TextBtnClick();        // back to the text view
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectHandlers();
    // Starts PROGRAM beside this one; the status line names a missing one.
    void StartBesideMe(const QString& program);
    static void SelectByName(QComboBox* box, const QString& name);
    void checkTextServer(TextServer server);
    void showOptions(int page);   // edits the options in memory; OK stores, Cancel keeps
    void applyLanguageColumn(int language);  // one column of the caption table
    int interfaceColumn() const;             // the column applied last
    void createAdditions();                  // the history and the source note
    void keepTranslation(const EndedTranslation& translation);
    void putBack(const HistoryEntry& entry);
    void chooseSource(const QString& code);
    void followTextService();   // the pairs of the selected text service
    void markTargets();         // mutes the targets the source cannot reach
    void tellMissingPair();     // the status line names what the chosen pair lacks
    QAction* entry(const char* name) const;      // a menu entry by its name
    QToolButton* button(const char* name) const; // a toolbar button by its name

    MainWindowEnvironment environment_;
    QString settingsPath_;         // the file read at start and written at close
    QString installLanguageId_;    // "040C" and so on
    IniFile settingsFile_;         // the file as read, so that writing keeps the rest
    ServicesConfig services_;      // [Services], read only
    Options options_;              // [Options]
    QString interfaceLanguage_;    // [Interface] Language
    QString sourceLanguage_;
    QString targetLanguage_;
    TextServer textServer_ = TextServer::One;
    ViewMode viewMode_ = ViewMode::Text;
    int optionsPage_ = 0;          // 1..3: the tab sheet the last Options dialog showed first
    QString exportDirectory_;
    bool closing_ = false;
    std::unique_ptr<LocalServiceStarter> ownStarter_;

    PaneEditor* panes_ = nullptr;
    WebView* webView_ = nullptr;
    TranslateCommand* translator_ = nullptr;

    QSize laidOutFor_;                     // the outer size the client was last laid out for
    ClientScroller* scroller_ = nullptr;   // the client area's automatic scroll bars
    MainToolbar* toolbar_ = nullptr;
    QComboBox* cb1_ = nullptr;     // the toolbar's language lists
    QComboBox* cb2_ = nullptr;
    QLabel* statusBar1_ = nullptr;
    HistoryKeeper* history_ = nullptr;
    HistoryWindow* historyWindow_ = nullptr;
    EnginesWindow* enginesWindow_ = nullptr;
    SourceLanguageNote* sourceNote_ = nullptr;
    ServicePairsWatcher* servicePairs_ = nullptr;
    int interfaceColumn_ = 0;
};

} // namespace verbolo
