/*
 * Builds the modal Options dialog as three tab sheets, each ending in its own OK and Cancel pair
 * wired to accept and reject, and keeps every named widget in a public member. The constructor
 * builds the sheets, wires the signals, then runs FormCreate, which swaps texts by objectName from
 * the French caption table when the interface language is "French". Values go in through setValues
 * and come out through values as OptionsFormValues, and the proxy address and port boxes are
 * enabled only while CheckBox5 is checked. run either runs a modal loop or hands the dialog to one
 * process-wide hook set by SetExecHook.
 */
#include "ui/options/optiondialog.h"

#include "ui/captions/controltext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>

namespace verbolo {

// Each entry pairs an objectName with its French text, and FormCreate finds the widget by that
// name, so a key must match a name given in the build functions below. Each Cancel button has an
// entry; no OK button does.
const OptionCaption OptionFrenchCaptions[] = {
    {"Button2", "Annuler"},
    {"Button4", "Annuler"},
    {"Button6", "Annuler"},
    {"TabSheet1", "Traduction et contexte"},
    {"TabSheet2", "Serveur"},
    {"TabSheet3", "Proxy"},
    {"CheckBox1", "Fragmenter la traduction si le segment de"},
    {"Label1", "est plus de"},
    {"Label2", "caractères"},
    {"Label9", "Adresse"},
    {"CheckBox2", "Permettre le déplacement et l'omission de"},
    {"Label3", "mots entre les fenêtres source et cible"},
    {"CheckBox3", "Charger les paramètres précédents"},
    {"CheckBox5", "Utiliser un autre serveur proxy HTTP"},
    {"CheckBox6", "Utiliser la configuration du proxy d'Internet Explorer"},
    {"CheckBox4", "Recherche automatique de mises a jour."},
    {"Label4", "Déconnexion après"},
    {"Label6", "Serveur périphérique"},
    {"RB2", "Utiliser uniquement le serveur spécifie"},
    {"RB1", "l'équilibrage des charges"},
    {"Label11", "Paramètre du serveur proxy"},
};
// Derived from the array, so the count follows the table when entries are added or removed (21
// here).
const int OptionFrenchCaptionCount = int(std::size(OptionFrenchCaptions));

namespace {

// A function-local static is built on first use, so it exists whatever the order of static
// initialization. One hook serves every TOption, and it starts empty, so run falls back to exec().
TOption::ExecHook& execHook()
{
    static TOption::ExecHook hook;
    return hook;
}

// Sets the objectName that FormCreate's lookups key on, and returns the widget so that creating,
// naming and storing fit in one assignment.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The font is a copy, so it only takes effect once it is set back on the widget.
void makeBold(QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// No validator is set, so any text can be typed; StoreFormValues rejects text that is not a whole
// number when the values are stored.
QLineEdit* numberBox(QWidget* parent, const char* name, const QString& accessible, int width)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setAccessibleName(accessible);
    e->setFixedWidth(width);
    return e;
}

} // namespace

TOption::TOption(QWidget* parent, const QString& interfaceLanguage) : QDialog(parent)
{
    setObjectName(QStringLiteral("Option"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    // The sheets are built before any connect below, because the build functions are what set the
    // button and checkbox members.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // The doubled ampersand shows as one "&" in the tab instead of marking a shortcut letter.
    PageControl1->addTab(buildTranslationSheet(), QStringLiteral("Translation && Environment"));
    PageControl1->addTab(buildServerSheet(), QStringLiteral("Remote Server"));
    PageControl1->addTab(buildProxySheet(), QStringLiteral("Proxy"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PageControl1);
    // A small dialog of fixed size: it takes the size its texts need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked is emitted only for user clicks, not for setChecked, which is why setValues calls
    // CheckBox5Click itself.
    connect(CheckBox5, &QCheckBox::clicked, this, &TOption::CheckBox5Click);
    // Any of the three OK buttons accepts the dialog and any Cancel button rejects it, whichever
    // sheet is in front.
    for (QPushButton* ok : {Button1, Button3, Button5})
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* cancel : {Button2, Button4, Button6})
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Enter presses the OK button of the sheet in front.
        QPushButton* oks[] = {Button1, Button3, Button5};
        // currentChanged reports -1 when no tab is current; the bound keeps the array index valid.
        if (index >= 0 && index < 3)
            oks[index]->setDefault(true);
    });
    // The first sheet is in front when the dialog opens, so its OK starts as the default button.
    Button1->setDefault(true);

    // Runs last, so every named widget exists when the French texts are looked up.
    FormCreate(interfaceLanguage);
}

QWidget* TOption::buildTranslationSheet()
{
    // Created without a parent; addTab in the constructor reparents the sheet into the tab widget.
    TabSheet1 = named(new QWidget, "TabSheet1");
    auto* v = new QVBoxLayout(TabSheet1);

    CheckBox1 = named(new QCheckBox(QStringLiteral("Multi-threading translation if passage"), TabSheet1), "CheckBox1");
    v->addWidget(CheckBox1);
    auto* row = new QHBoxLayout;
    // The 20-pixel indent puts the continuation row under CheckBox1's text, which the row's label
    // completes.
    row->addSpacing(20);
    Label1 = named(new QLabel(QStringLiteral("is larger than"), TabSheet1), "Label1");
    Edit1 = numberBox(TabSheet1, "Edit1", QStringLiteral("Piece length"), 70);
    Label2 = named(new QLabel(QStringLiteral("characters."), TabSheet1), "Label2");
    row->addWidget(Label1);
    row->addWidget(Edit1);
    row->addWidget(Label2);
    row->addStretch(1);
    v->addLayout(row);
    v->addSpacing(6);

    CheckBox2 = named(new QCheckBox(QStringLiteral("Drag and Drop action across source and"), TabSheet1), "CheckBox2");
    v->addWidget(CheckBox2);
    auto* row2 = new QHBoxLayout;
    row2->addSpacing(20);
    // Finishes the sentence that CheckBox2's text begins, on its own indented row.
    Label3 = named(new QLabel(QStringLiteral("and destination windows enabled."), TabSheet1), "Label3");
    row2->addWidget(Label3);
    row2->addStretch(1);
    v->addLayout(row2);
    v->addSpacing(6);

    CheckBox3 = named(new QCheckBox(QStringLiteral("Load previous settings when launch"), TabSheet1), "CheckBox3");
    v->addWidget(CheckBox3);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        makeBold(c);

    // Must come after all the sheet's content, because it appends the stretch and the button row
    // to the sheet's layout.
    addButtons(TabSheet1, "Button1", "Button2", &Button1, &Button2);
    return TabSheet1;
}

QWidget* TOption::buildServerSheet()
{
    TabSheet2 = named(new QWidget, "TabSheet2");
    auto* v = new QVBoxLayout(TabSheet2);

    Label6 = named(new QLabel(QStringLiteral("Remote Translation Server"), TabSheet2), "Label6");
    makeBold(Label6);
    v->addWidget(Label6);
    RB1 = named(new QRadioButton(QStringLiteral("Auto Load-Balancing (Default)"), TabSheet2), "RB1");
    RB2 = named(new QRadioButton(QStringLiteral("Use only the specified server"), TabSheet2), "RB2");
    // RB1 starts checked and RB2 cannot be chosen, so the server choice stays on load-balancing.
    RB1->setChecked(true);
    RB2->setEnabled(false);
    v->addWidget(RB1);
    v->addWidget(RB2);
    v->addSpacing(6);

    auto* row = new QHBoxLayout;
    Label4 = named(new QLabel(QStringLiteral("TimeOut"), TabSheet2), "Label4");
    makeBold(Label4);
    Edit2 = numberBox(TabSheet2, "Edit2", QStringLiteral("Time-out in milliseconds"), 80);
    Label5 = named(new QLabel(QStringLiteral("ms"), TabSheet2), "Label5");
    Label4->setBuddy(Edit2);
    row->addWidget(Label4);
    row->addWidget(Edit2);
    row->addWidget(Label5);
    row->addStretch(1);
    v->addLayout(row);
    v->addSpacing(6);

    CheckBox4 = named(new QCheckBox(QStringLiteral("Check for new updates of Verbolo"), TabSheet2), "CheckBox4");
    makeBold(CheckBox4);
    v->addWidget(CheckBox4);

    addButtons(TabSheet2, "Button3", "Button4", &Button3, &Button4);
    return TabSheet2;
}

QWidget* TOption::buildProxySheet()
{
    TabSheet3 = named(new QWidget, "TabSheet3");
    auto* v = new QVBoxLayout(TabSheet3);

    Label11 = named(new QLabel(QStringLiteral("Proxy settings"), TabSheet3), "Label11");
    makeBold(Label11);
    v->addWidget(Label11);
    CheckBox6 = named(new QCheckBox(QStringLiteral("Use IE/Netscape proxy configuration (Default)"), TabSheet3),
                      "CheckBox6");
    // CheckBox6 starts checked; it and CheckBox5 are independent checkboxes, not an exclusive
    // group.
    CheckBox6->setChecked(true);
    CheckBox5 = named(new QCheckBox(QStringLiteral("Use another HTTP proxy server"), TabSheet3), "CheckBox5");
    for (QCheckBox* c : {CheckBox6, CheckBox5}) {
        makeBold(c);
        v->addWidget(c);
    }

    auto* grid = new QGridLayout;
    // Column 0 stays empty, and its minimum width indents the address and port rows under the
    // checkboxes.
    grid->setColumnMinimumWidth(0, 20);
    Label9 = named(new QLabel(QStringLiteral("Address"), TabSheet3), "Label9");
    Edit3 = named(new QLineEdit(TabSheet3), "Edit3");
    Edit3->setAccessibleName(QStringLiteral("Proxy address"));
    Edit3->setMinimumWidth(200);
    Label10 = named(new QLabel(QStringLiteral("Port"), TabSheet3), "Label10");
    Edit4 = numberBox(TabSheet3, "Edit4", QStringLiteral("Proxy port"), 70);
    Label9->setBuddy(Edit3);
    Label10->setBuddy(Edit4);
    grid->addWidget(Label9, 0, 1);
    grid->addWidget(Edit3, 0, 2);
    grid->addWidget(Label10, 1, 1);
    grid->addWidget(Edit4, 1, 2, Qt::AlignLeft);
    v->addLayout(grid);
    // Disabled at first to match CheckBox5 starting unchecked; setValues and CheckBox5Click bring
    // them in line later.
    Edit3->setEnabled(false);
    Edit4->setEnabled(false);

    addButtons(TabSheet3, "Button5", "Button6", &Button5, &Button6);
    return TabSheet3;
}

void TOption::addButtons(QWidget* sheet, const char* okName, const char* cancelName, QPushButton** ok,
                         QPushButton** cancel)
{
    // The static_cast relies on each build function giving its sheet a QVBoxLayout before calling
    // this.
    auto* v = static_cast<QVBoxLayout*>(sheet->layout());
    // The stretch takes the free height, so the button row sits at the bottom of every sheet.
    v->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    *ok = named(new QPushButton(QStringLiteral("OK"), sheet), okName);
    *cancel = named(new QPushButton(QStringLiteral("Cancel"), sheet), cancelName);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    v->addLayout(row);
}

// The comparison is exact and case-sensitive; any other language keeps the English texts. Names
// are read as Latin-1 and French texts as UTF-8, matching the table.
void TOption::FormCreate(const QString& interfaceLanguage)
{
    if (interfaceLanguage != QLatin1String("French"))
        return;
    for (const OptionCaption& c : OptionFrenchCaptions)
        SetControlText(this, QString::fromLatin1(c.control), QString::fromUtf8(c.french));
}

void TOption::CheckBox5Click()
{
    // Reads the current state rather than a click argument, so it serves both as the click slot
    // and after setValues.
    const bool on = CheckBox5->isChecked();
    Edit3->setEnabled(on);
    Edit4->setEnabled(on);
}

void TOption::setValues(const OptionsFormValues& f)
{
    // CheckBox5 is set before CheckBox5Click runs, so the proxy boxes' enabled state matches the
    // loaded value; their text is filled either way.
    CheckBox1->setChecked(f.multiThreading);
    CheckBox2->setChecked(f.dragAndDrop);
    CheckBox3->setChecked(f.loadSettings);
    Edit1->setText(f.mtQuote);
    Edit2->setText(f.timeOut);
    CheckBox4->setChecked(f.autoUpdate);
    CheckBox5->setChecked(f.proxySpecified);
    CheckBox5Click();
    Edit3->setText(f.proxyAddr);
    Edit4->setText(f.proxyPort);
}

OptionsFormValues TOption::values() const
{
    // The boxes' text is returned verbatim, including that of disabled proxy boxes; turning it
    // into numbers is left to StoreFormValues.
    OptionsFormValues f;
    f.multiThreading = CheckBox1->isChecked();
    f.dragAndDrop = CheckBox2->isChecked();
    f.loadSettings = CheckBox3->isChecked();
    f.mtQuote = Edit1->text();
    f.timeOut = Edit2->text();
    f.autoUpdate = CheckBox4->isChecked();
    f.proxySpecified = CheckBox5->isChecked();
    f.proxyAddr = Edit3->text();
    f.proxyPort = Edit4->text();
    return f;
}

void TOption::showPage(int page)
{
    // Callers count sheets from 1 and tab indices from 0: showPage(2) puts index 1, the server
    // sheet, in front. Other values change nothing.
    if (page >= 1 && page <= 3)
        PageControl1->setCurrentIndex(page - 1);
}

int TOption::currentPage() const
{
    // The inverse of showPage's mapping: tab index 2 gives page 3.
    return PageControl1->currentIndex() + 1;
}

void TOption::SetExecHook(ExecHook hook)
{
    // Replaces the one shared hook; passing an empty function makes run use exec() again.
    execHook() = std::move(hook);
}

int TOption::run()
{
    // The hook's return value stands in for exec()'s result, so callers see Accepted or Rejected
    // either way.
    if (execHook())
        return execHook()(*this);
    return exec();
}

} // namespace verbolo
