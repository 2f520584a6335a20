#include "ui/panes/panedialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace verbolo {

StandardPaneDialogs::StandardPaneDialogs() = default;
StandardPaneDialogs::~StandardPaneDialogs() = default;

QString StandardPaneDialogs::OpenDlg(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QStringLiteral("Open"), lastFolder_, filter);
    dialog.setObjectName(QStringLiteral("OpenDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

QString StandardPaneDialogs::SaveDlg(QWidget* parent, const QString& filter, const QString& defaultExtension)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), lastFolder_, filter);
    dialog.setObjectName(QStringLiteral("SaveDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<QFont> StandardPaneDialogs::FontDialog1(QWidget* parent, const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> StandardPaneDialogs::ColorDialog1(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent, QStringLiteral("Color"));
    if (!color.isValid())
        return std::nullopt;
    return color;
}

bool StandardPaneDialogs::PrintDialog1(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

bool StandardPaneDialogs::PrinterSetupDialog1(QWidget* parent, QPrinter* printer)
{
    QPageSetupDialog dialog(printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace verbolo
