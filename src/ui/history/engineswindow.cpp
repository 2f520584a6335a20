#include "ui/history/engineswindow.h"

#include "core/languages.h"
#include "core/servicepairs.h"
#include "ui/captions/addedcaptions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace verbolo {

EnginesWindow::EnginesWindow(ServicePairsWatcher& pairs, QWidget* parent) : QDialog(parent), pairs_(pairs)
{
    setObjectName(QStringLiteral("EnginesForm"));
    setWindowTitle(QStringLiteral("Translation Engines"));
    resize(560, 420);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("EnginesTree"));
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(QStringLiteral("Engines and their directions"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("EnginesNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    connect(&pairs_, &ServicePairsWatcher::changed, this, &EnginesWindow::fill);
    fill();
}

void EnginesWindow::applyLanguage(InterfaceLanguageId language)
{
    setWindowTitle(AddedText("EnginesForm", language));
    note_->setText(AddedText("EnginesNote", language));
    fill();
}

void EnginesWindow::fill()
{
    tree_->clear();
    const ReachablePairs& known = pairs_.pairs();
    if (!known.known()) {
        new QTreeWidgetItem(tree_, {QStringLiteral("The text service does not say what it can translate.")});
        return;
    }
    for (const auto& [engine, directions] : known.engines()) {
        auto* top = new QTreeWidgetItem(tree_, {engine});
        for (const QString& d : directions)
            new QTreeWidgetItem(top, {QStringLiteral("%1 → %2").arg(CodeToName(d.left(2)), CodeToName(d.mid(3)))});
        top->setText(0, QStringLiteral("%1 (%2)").arg(engine).arg(directions.size()));
    }
}

} // namespace verbolo
