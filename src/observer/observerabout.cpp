/*
 * Builds the About dialog in its constructor: a flag picture beside the product name in large bold
 * type with a raised "(TM)", then "for Verbolo", the version and build, and an OK button that
 * accepts the dialog.
 */
#include "observer/observerabout.h"

#include "common/flags.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace verbolo::observer {

TAbout::TAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    // The title bar shows no context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* name = new QLabel(QStringLiteral("Pagewatch"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont big = name->font();
    // The name is 2.4 times the label's base point size.
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    name->setFont(big);
    auto* tm = new QLabel(QStringLiteral("(TM)"), this);
    // Aligned to the top so that "(TM)" sits raised beside the large name.
    tm->setAlignment(Qt::AlignTop);

    auto* pictures = new QLabel(this);
    // The same flag index the Observer window uses for its icon, at 40 by 28 pixels.
    pictures->setPixmap(FlagPixmap(1, QSize(40, 28)));

    auto* top = new QHBoxLayout;
    top->addWidget(pictures, 0, Qt::AlignVCenter);
    top->addSpacing(12);
    top->addWidget(name);
    top->addWidget(tm);
    top->addStretch();

    auto* forVerbolo = new QLabel(QStringLiteral("for Verbolo"), this);
    auto* version = new QLabel(QStringLiteral("Version 3.00  (Build 3800)"), this);
    version->setObjectName(QStringLiteral("Version"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(forVerbolo);
    layout->addSpacing(8);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace verbolo::observer
