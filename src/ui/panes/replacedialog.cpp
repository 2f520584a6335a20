/*
 * Builds the modeless replace dialog: two labelled line edits beside a column of four buttons.
 * Find Next is passed on as the findNext signal, and Replace and Replace All both become the one
 * replace signal, told apart by the flag each sets first.
 */
#include "ui/panes/replacedialog.h"

#include "ui/panes/finddialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verbolo {

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);

    // Both helpers parent each widget to the dialog, so the dialog deletes them with itself.
    auto edit = [this](const char* name, const QString& accessible) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(accessible);
        e->setMinimumWidth(220);
        return e;
    };
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindText = edit("FindText", QStringLiteral("Find what"));
    // The buddy lets the label's mnemonic (Alt+N here, Alt+P below) move the focus into its line
    // edit.
    findLabel->setBuddy(FindText);
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    ReplaceText = edit("ReplaceText", QStringLiteral("Replace with"));
    replaceLabel->setBuddy(ReplaceText);

    FindNextBtn = button("FindNextBtn", QStringLiteral("&Find Next"));
    // As the default button, Find Next is what Enter in either line edit triggers.
    FindNextBtn->setDefault(true);
    ReplaceBtn = button("ReplaceBtn", QStringLiteral("&Replace"));
    ReplaceAllBtn = button("ReplaceAllBtn", QStringLiteral("Replace &All"));
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {FindNextBtn, ReplaceBtn, ReplaceAllBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(FindText, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(ReplaceText, 1, 1);
    // The button column spans rows 0 to 2 in column 2; row 2 is empty and takes all extra height,
    // so the edits stay at the top.
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->setRowStretch(2, 1);

    connect(FindNextBtn, &QPushButton::clicked, this, &ReplaceDialog::findNext);
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
        // The flag is set before the signal is emitted, so a slot that reads replaceAllRequested()
        // during replace() sees this request's kind.
        replaceAll_ = false;
        emit replace();
    });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
        replaceAll_ = true;
        emit replace();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString ReplaceDialog::findText() const { return FindText->text(); }
QString ReplaceDialog::replaceText() const { return ReplaceText->text(); }
void ReplaceDialog::setFindText(const QString& text) { FindText->setText(text); }
void ReplaceDialog::setReplaceText(const QString& text) { ReplaceText->setText(text); }

void ReplaceDialog::present() { PresentSearchDialog(this, FindText); }

} // namespace verbolo
