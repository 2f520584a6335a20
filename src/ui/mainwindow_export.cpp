#include "ui/mainwindow.h"

#include "ui/panes/plaintextwriter.h"
#include "common/appmessages.h"
#include "common/programlauncher.h"
#include "web/resultexport.h"

#include <QTextDocument>
#include <QTextEdit>

// Result export and program launches.
namespace verbolo {

QString TfrmMain::TargetCharset() const { return TargetCharsetFor(TargetLanguage); }

QString TfrmMain::ResultDirectory() const
{
    return ExportDirectory.isEmpty() ? ProgramDirectory() : ExportDirectory;
}

void TfrmMain::HelpBtnClick()
{
    // Only a translation worth showing is exported: nothing in the web view,
    // nothing while the target pane is unchanged.
    if (ViewMode == 1)
        return;
    if (!Memo2->document()->isModified())
        return;
    // The pane's text as Save writes it; the export puts the CR LF back.
    QString text = PlainTextOf(*Memo2->document());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ResultExport exporter(ResultDirectory());
    if (!exporter.write(text, TargetCharset())) {
        ShowError(this, exporter.error());
        return;
    }
    StartProgramBesideMe(QStringLiteral("Runeview"));
}

void TfrmMain::ObBtnClick() { StartProgramBesideMe(QStringLiteral("Observer")); }

} // namespace verbolo
