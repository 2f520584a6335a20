#pragma once
// The standard dialogs of the panes' commands (open, save, font, colour,
// print, printer setup), behind one small interface so that tests can answer
// them without a screen. The window owns one for its whole life, so the
// dialogs remember their folder, colour and printer between uses.

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QPrinter;
class QWidget;

namespace verbolo {

class PaneDialogs {
public:
    virtual ~PaneDialogs() = default;
    // FILTER in Qt's form ("Text (*.txt);;All files (*)"). Empty: cancelled.
    virtual QString OpenDlg(QWidget* parent, const QString& filter) = 0;
    // DEFAULTEXTENSION without its dot. Existing files are overwritten
    // without a question. Empty: cancelled.
    virtual QString SaveDlg(QWidget* parent, const QString& filter, const QString& defaultExtension) = 0;
    virtual std::optional<QFont> FontDialog1(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> ColorDialog1(QWidget* parent, const QColor& initial) = 0;
    // True when the user confirmed; PRINTER then holds the choices.
    virtual bool PrintDialog1(QWidget* parent, QPrinter* printer) = 0;
    virtual bool PrinterSetupDialog1(QWidget* parent, QPrinter* printer) = 0;
};

// FILTER in Qt's form with each pattern also in its other letter case
// ("Text (*.txt)" gives "Text (*.txt *.TXT)"), so that a file is listed
// whatever the case of its extension, also by dialogs that match patterns
// case-sensitively. Patterns without letters stay as they are.
QString CaseInsensitiveFilter(const QString& filter);

// Qt's own dialogs; their filters go through CaseInsensitiveFilter.
class StandardPaneDialogs : public PaneDialogs {
public:
    StandardPaneDialogs();
    ~StandardPaneDialogs() override;
    QString OpenDlg(QWidget* parent, const QString& filter) override;
    QString SaveDlg(QWidget* parent, const QString& filter, const QString& defaultExtension) override;
    std::optional<QFont> FontDialog1(QWidget* parent, const QFont& initial) override;
    std::optional<QColor> ColorDialog1(QWidget* parent, const QColor& initial) override;
    bool PrintDialog1(QWidget* parent, QPrinter* printer) override;
    bool PrinterSetupDialog1(QWidget* parent, QPrinter* printer) override;

private:
    QString lastFolder_;
};

} // namespace verbolo
