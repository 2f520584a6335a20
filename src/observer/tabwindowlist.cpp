#include "observer/tabwindowlist.h"

#include "observer/devtoolstargets.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>

namespace verbolo::observer {

// A browser window seen through the list. It asks the list's last snapshot
// for its address and title, so that it answers as the tab is now, and
// throws once the tab has gone. A window asked for with NewWindow has no tab
// until the browser has made one.
class TTabWindowList::Window : public TShellBrowser {
public:
    Window(TTabWindowList* list, const QString& id) : list_(list), id_(id) {}

    QString LocationURL() const override { return tab().url; }
    QString LocationName() const override { return tab().title; }
    quint32 HWND() const override
    {
        if (!list_ || id_.isEmpty())
            throw AutomationError(QStringLiteral("The browser window is not open yet."));
        return list_->HandleOf(id_);
    }
    void Navigate(const QString& address) override
    {
        if (!list_ || id_.isEmpty())
            throw AutomationError(QStringLiteral("The browser window is not open yet."));
        tab();
        list_->NavigateTab(id_, address);
    }
    void SetId(const QString& id) { id_ = id; }

private:
    const TBrowserTab& tab() const
    {
        const TBrowserTab* t = list_ ? list_->FindTab(id_) : nullptr;
        if (!t)
            throw AutomationError(QStringLiteral("The browser window has been closed."));
        return *t;
    }

    QPointer<TTabWindowList> list_;
    QString id_;
};

TTabWindowList::TTabWindowList(const QUrl& address, const QString& browserCommand, QObject* parent)
    : TBrowserWindowList(parent), address_(address), browserCommand_(browserCommand)
{
}

TTabWindowList::~TTabWindowList() = default;

int TTabWindowList::Count() const
{
    return int(rows_.size());
}

TShellBrowserRef TTabWindowList::Item(int index) const
{
    if (index < 0 || index >= rows_.size())
        return nullptr;
    return rows_[index].window;
}

const TBrowserTab* TTabWindowList::FindTab(const QString& id) const
{
    const auto it = indexOf_.constFind(id);
    return it == indexOf_.constEnd() ? nullptr : &rows_[*it].tab;
}

quint32 TTabWindowList::HandleOf(const QString& id) const
{
    auto it = handles_.find(id);
    if (it == handles_.end())
        it = handles_.insert(id, nextHandle_++);
    return *it;
}

bool TTabWindowList::SetTabs(const QList<TBrowserTab>& tabs)
{
    QList<Row> rows;
    rows.reserve(tabs.size());
    QHash<QString, int> seen;
    for (const TBrowserTab& t : tabs) {
        if (seen.contains(t.id))
            continue;  // the same tab twice: keep the first
        seen.insert(t.id, 0);
        const auto before = indexOf_.constFind(t.id);
        std::shared_ptr<Window> window = before != indexOf_.constEnd() ? rows_[*before].window : nullptr;
        if (!window)
            window = std::make_shared<Window>(this, t.id);
        rows.append({t, HandleOf(t.id), std::move(window)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.handle < b.handle; });
    const bool changed = !std::equal(rows.cbegin(), rows.cend(), rows_.cbegin(), rows_.cend(),
                                     [](const Row& a, const Row& b) { return a.tab == b.tab; });
    rows_ = std::move(rows);
    indexOf_.clear();
    for (int i = 0; i < rows_.size(); ++i)
        indexOf_.insert(rows_[i].tab.id, i);
    return changed;
}

void TTabWindowList::SendSysCommand(quint32 handle, quint16 command)
{
    const auto it = std::find_if(rows_.cbegin(), rows_.cend(), [handle](const Row& r) { return r.handle == handle; });
    if (it == rows_.cend())
        return;  // the window has gone already
    // Copied: the command may take a new snapshot before it returns.
    const TBrowserTab tab = it->tab;
    SendTabCommand(tab, command);
}

TShellBrowserRef TTabWindowList::NewWindow(const QString& address)
{
    auto window = std::make_shared<Window>(this, QString());
    OpenTab(address, window);
    return window;
}

void TTabWindowList::TabOpened(const WindowRef& window, const QString& id)
{
    if (id.isEmpty())
        return;
    HandleOf(id);
    if (window)
        window->SetId(id);
}

void TTabWindowList::SetBrowserState(bool answered, const QString& problem)
{
    if (answered == answered_ && problem == problem_)
        return;
    answered_ = answered;
    problem_ = problem;
    emit BrowserStateChanged();
}

void TTabWindowList::Report(const QString& message)
{
    QTimer::singleShot(0, this, [this, message] { emit CommandFailed(message); });
}

QStringList TTabWindowList::CommandWords() const
{
    return SplitBrowserCommand(browserCommand_, QDir::homePath());
}

bool TTabWindowList::StartBrowserCommand()
{
    const QStringList words = CommandWords();
    if (words.isEmpty()) {
        Report(QStringLiteral("No browser answers at %1, and no browser command is set "
                              "(BrowserCommand in the [Services] section of Verbolo.ini).")
                   .arg(address_.toString()));
        return false;
    }
    QProcess process;
    process.setProgram(words.first());
    process.setArguments(words.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        Report(QStringLiteral("No browser answers at %1, and the browser command \"%2\" could not be started.")
                   .arg(address_.toString(), browserCommand_));
        return false;
    }
    startedPid_ = pid;
    return true;
}

} // namespace verbolo::observer
