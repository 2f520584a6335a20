#pragma once
// The browser the Observer watches at one address, whichever kind it is.
// With a kind set, that kind's list does all the work. Without one, the
// address is asked what it is while no browser is being watched: a Chromium
// answers /json/version, a Firefox refuses it with 404; the list of that
// kind then takes over. While nobody answers, the list of START kind (the
// desktop's default browser) stands ready to start one.

#include "observer/browserwindowlist.h"
#include "observer/keepaliveget.h"

#include <functional>
#include <memory>
#include <optional>

namespace verbolo::observer {

class TWatchedBrowser : public TBrowserWindowList {
    Q_OBJECT
public:
    // Makes the list of one kind; COMMAND is what starts such a browser.
    using ListMaker = std::function<std::unique_ptr<TBrowserWindowList>(BrowserKind kind)>;

    TWatchedBrowser(const QUrl& address, std::optional<BrowserKind> fixed, BrowserKind start, ListMaker make,
                    QObject* parent = nullptr);
    ~TWatchedBrowser() override;

    // The list of the kind watched now.
    TBrowserWindowList* Current() const { return current_.get(); }

    int Count() const override { return current_->Count(); }
    TShellBrowserRef Item(int index) const override { return current_->Item(index); }
    void RequestSnapshot() override;
    bool SnapshotPending() const override { return probe_.Busy() || current_->SnapshotPending(); }
    void SendSysCommand(quint32 handle, quint16 command) override { current_->SendSysCommand(handle, command); }
    TShellBrowserRef NewWindow(const QString& address) override { return current_->NewWindow(address); }

    BrowserKind Kind() const override { return current_->Kind(); }
    QUrl Address() const override { return address_; }
    bool BrowserAnswered() const override { return current_->BrowserAnswered(); }
    QString BrowserName() const override { return current_->BrowserName(); }
    QString Problem() const override { return current_->Problem(); }
    void LaunchBrowser() override { current_->LaunchBrowser(); }
    qint64 StartedBrowserPid() const override { return current_->StartedBrowserPid(); }

private:
    void Use(BrowserKind kind);
    void Probed(int status);

    QUrl address_;
    std::optional<BrowserKind> fixed_;
    BrowserKind start_;
    ListMaker make_;
    TKeepAliveGet probe_;
    std::unique_ptr<TBrowserWindowList> current_;
};

} // namespace verbolo::observer
