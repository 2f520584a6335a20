/*
 * Provides the modeless find dialog, whose Find Next button only emits findNext for its owner to
 * act on, and the shared routine that shows a search dialog with its text field focused and
 * selected.
 */
#include "ui/panes/finddialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verbolo {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    // Modeless, so the panes can be used while it stays open between searches.
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindText = new QLineEdit(this);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setAccessibleName(QStringLiteral("Find what"));
    FindText->setMinimumWidth(220);
    label->setBuddy(FindText);

    FindNextBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextBtn->setObjectName(QStringLiteral("FindNextBtn"));
    // Enter in the find text presses Find Next.
    FindNextBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindText, 0, 1);
    // The button column spans both rows, and row 1 takes the extra height, keeping the label and
    // text at the top.
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->setRowStretch(1, 1);

    // Find Next leaves the dialog open and only signals; Cancel rejects, which hides it with its
    // text kept.
    connect(FindNextBtn, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findText() const { return FindText->text(); }
void FindDialog::setFindText(const QString& text) { FindText->setText(text); }

void PresentSearchDialog(QDialog* dialog, QLineEdit* findText)
{
    // show() does nothing more on a visible dialog, so raise and activateWindow are what bring an
    // open one to the front.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    findText->setFocus();
    // Selecting the whole text lets the next typing replace the previous search.
    findText->selectAll();
}

void FindDialog::present() { PresentSearchDialog(this, FindText); }

} // namespace verbolo
