/*
 * Wraps Qt's file, font, colour, print and page setup dialogs as StandardPaneDialogs. Each method
 * opens a modal dialog and turns a cancel into an empty string, an empty optional or false. The
 * open and save dialogs share lastFolder_, which each accepted choice sets to the chosen file's
 * folder, and both pass their filters through CaseInsensitiveFilter first.
 */
#include "ui/panes/panedialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace verbolo {

QString CaseInsensitiveFilter(const QString& filter)
{
    // Captures the text inside the last pair of brackets that ends the entry, trailing blanks
    // allowed; an entry with no such group is kept unchanged.
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    QStringList out;
    for (const QString& entry : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = patterns.match(entry);
        if (!m.hasMatch()) {
            out << entry;
            continue;
        }
        QStringList list;
        for (const QString& p : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Each pattern is kept as given, then lower- and upper-cased, skipping repeats:
            // "*.Txt" gives "*.Txt *.txt *.TXT", "*.txt" gives "*.txt *.TXT", and "*" stays "*".
            for (const QString& variant : {p, p.toLower(), p.toUpper()})
                if (!list.contains(variant))
                    list << variant;
        }
        // Only the captured span is rewritten, so the label and the brackets around it stay as
        // they were.
        out << entry.left(m.capturedStart(1)) + list.join(QLatin1Char(' ')) + entry.mid(m.capturedEnd(1));
    }
    return out.join(QStringLiteral(";;"));
}

StandardPaneDialogs::StandardPaneDialogs() = default;
StandardPaneDialogs::~StandardPaneDialogs() = default;

QString StandardPaneDialogs::OpenDlg(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QStringLiteral("Open"), lastFolder_, CaseInsensitiveFilter(filter));
    dialog.setObjectName(QStringLiteral("OpenDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // On cancel an empty path is returned and lastFolder_ keeps its value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

QString StandardPaneDialogs::SaveDlg(QWidget* parent, const QString& filter, const QString& defaultExtension)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), lastFolder_, CaseInsensitiveFilter(filter));
    dialog.setObjectName(QStringLiteral("SaveDlg"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt appends this suffix when the typed name has none.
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
    // ok stays false when the user cancels, whatever font getFont hands back.
    const QFont font = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<QColor> StandardPaneDialogs::ColorDialog1(QWidget* parent, const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parent, QStringLiteral("Color"));
    // getColor returns an invalid colour on cancel, which is how a cancel is told apart from a
    // choice.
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
