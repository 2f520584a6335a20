/*
 * Builds the engines dialog: a tree of engines and their directions over the servers panel, with a
 * note and a Close button below. fill rebuilds the tree from what ServicePairsWatcher holds, on
 * each changed signal and on a language change. The servers panel reads its file again whenever
 * the window shows.
 */
#include "ui/history/engineswindow.h"

#include "core/languages.h"
#include "core/servicepairs.h"
#include "service/engines/engineconfig.h"
#include "ui/captions/addedcaptions.h"
#include "ui/history/serverspanel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verbolo {

EnginesWindow::EnginesWindow(ServicePairsWatcher& pairs, QWidget* parent, const QString& configPath)
    : QDialog(parent), pairs_(pairs)
{
    setObjectName(QStringLiteral("EnginesForm"));
    setWindowTitle(QStringLiteral("Translation Engines"));
    resize(620, 640);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("EnginesTree"));
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(QStringLiteral("Engines and their directions"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("EnginesNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_ = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    servers_ = new ServersPanel(configPath.isEmpty() ? service::DefaultServiceConfigPath() : configPath, this);
    auto* split = new QSplitter(Qt::Vertical, this);
    // Neither pane can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    split->addWidget(tree_);
    split->addWidget(servers_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    connect(&pairs_, &ServicePairsWatcher::changed, this, &EnginesWindow::fill);
    // The service reads the file a moment after it changes and gives a new
    // server a few seconds to list its languages.
    connect(servers_, &ServersPanel::written, this, [this] {
        // Three tries, at 1, 3 and 6.5 seconds. Each refresh goes through pairs_, whose changed
        // signal then refills the tree.
        for (int ms : {1000, 3000, 6500})
            QTimer::singleShot(ms, &pairs_, &ServicePairsWatcher::refresh);
    });
    fill();
}

void EnginesWindow::applyLanguage(InterfaceLanguageId language)
{
    language_ = language;
    setWindowTitle(AddedText("EnginesForm", language));
    note_->setText(AddedText("EnginesNote", language));
    servers_->applyLanguage(language);
    close_->setText(AddedText("HistoryClose", language));
    fill();
}

void EnginesWindow::showEvent(QShowEvent* event)
{
    servers_->reload();
    QDialog::showEvent(event);
}

void EnginesWindow::fill()
{
    tree_->clear();
    const ReachablePairs& known = pairs_.pairs();
    // Before the watcher has heard from the service, the tree holds one line saying so and no
    // engines.
    if (!known.known()) {
        new QTreeWidgetItem(tree_, {AddedText("EnginesUnknown", language_)});
        return;
    }
    for (const auto& [engine, directions] : known.engines()) {
        auto* top = new QTreeWidgetItem(tree_, {engine});
        for (const QString& d : directions)
            new QTreeWidgetItem(top, {QStringLiteral("%1 → %2").arg(CodeToName(d.left(2)), CodeToName(d.mid(3)))});
        // The engine's caption is set after its children so it can carry their count, e.g. "name
        // (12)".
        top->setText(0, QStringLiteral("%1 (%2)").arg(engine).arg(directions.size()));
    }
}

} // namespace verbolo
