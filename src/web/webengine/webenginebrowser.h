#pragma once
// The browser interface implemented with Qt WebEngine: a QWebEngineView with
// a page that announces every navigation (page and frames) before it loads,
// the page menu on its right click, the page shown again in another
// encoding, and printing through the print dialog (also for the page's own
// window.print()).

#include "web/browser.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

class QPrinter;
class QWebEngineView;

namespace verbolo {

class NavigationPage;
class PageEncoding;
class PageMenu;

class WebEngineBrowser : public QObject, public Browser {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent);
    ~WebEngineBrowser() override;

    bool Navigate(const QString& address, QString* error = nullptr) override;
    bool GoBack(QString* error = nullptr) override;
    bool GoForward(QString* error = nullptr) override;
    void Stop() override;
    bool Refresh(QString* error = nullptr) override;
    QString LocationURL() const override;
    QString LocationName() const override;
    bool IsBusy() const override { return loading_; }
    QWidget* Widget() const override;

    void SetEncoding(const QString& charset) override;
    QString Encoding() const override;
    void SelectAll() override;
    void Copy() override;
    void SetDisplayFont(const QFont& font) override;
    QFont DisplayFont() const override;
    void Print() override;

    // Called by the page for every navigation, and for every jump within
    // the page once it has happened; false refuses a navigation.
    bool Announce(const QUrl& url, bool isMainFrame);

private:
    void StartPending();

    QPointer<QWebEngineView> view_;
    NavigationPage* page_ = nullptr;
    int eventDepth_ = 0;     // inside the before-navigation event
    bool refuse_ = false;    // Stop was called inside the event
    QUrl pending_;           // a load asked for inside the event
    bool pendingQueued_ = false;
    bool loading_ = false;
    QUrl announced_;         // the page's address last announced
    PageEncoding* encoding_ = nullptr;
    PageMenu* menu_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;
};

} // namespace verbolo
