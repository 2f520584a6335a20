#include "observer/watchedbrowser.h"

namespace verbolo::observer {

namespace {
constexpr int ProbeTimeout = 2000;
}

TWatchedBrowser::TWatchedBrowser(const QUrl& address, std::optional<BrowserKind> fixed, BrowserKind start,
                                 ListMaker make, QObject* parent)
    : TBrowserWindowList(parent), address_(address), fixed_(fixed), start_(fixed.value_or(start)),
      make_(std::move(make)), probe_(address, ProbeTimeout)
{
    probe_.setMaxAnswer(64 * 1024);
    connect(&probe_, &TKeepAliveGet::Finished, this, [this](int status, const QByteArray&) { Probed(status); });
    connect(&probe_, &TKeepAliveGet::Failed, this, [this](bool nobody, const QString&) {
        if (nobody) {
            // Nobody to watch: stand ready to start the browser of choice,
            // unless one started a moment ago is still on its way.
            if (current_->Kind() != start_ && current_->StartedBrowserPid() == 0)
                Use(start_);
            current_->RequestSnapshot();
        } else {
            emit SnapshotFailed();
        }
    });
    Use(start_);
}

TWatchedBrowser::~TWatchedBrowser() = default;

void TWatchedBrowser::Use(BrowserKind kind)
{
    if (current_) {
        if (current_->Kind() == kind)
            return;
        // Its window objects refuse from now on; it goes once control is back
        // in the event loop, in case one of its own handlers is running.
        current_->disconnect(this);
        current_.release()->deleteLater();
    }
    current_ = make_(kind);
    connect(current_.get(), &TShellWindowList::SnapshotReady, this, &TShellWindowList::SnapshotReady);
    connect(current_.get(), &TShellWindowList::SnapshotFailed, this, &TShellWindowList::SnapshotFailed);
    connect(current_.get(), &TShellWindowList::CommandFailed, this, &TShellWindowList::CommandFailed);
    connect(current_.get(), &TBrowserWindowList::BrowserStateChanged, this,
            &TBrowserWindowList::BrowserStateChanged);
    emit BrowserStateChanged();
}

void TWatchedBrowser::RequestSnapshot()
{
    if (fixed_ || current_->BrowserAnswered()) {
        current_->RequestSnapshot();
        return;
    }
    probe_.Get(QStringLiteral("/json/version"));
}

void TWatchedBrowser::Probed(int status)
{
    if (status == 200)
        Use(BrowserKind::Chromium);
    else if (status == 404)
        Use(BrowserKind::Firefox);
    else {
        emit SnapshotFailed();
        return;
    }
    current_->RequestSnapshot();
}

} // namespace verbolo::observer
