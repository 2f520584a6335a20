#pragma once
// The context menu of the viewer's browser: what the viewer's hint messages
// send the user to. An Encoding submenu shows the result file decoded in the
// chosen character set (the file stays as it is), a display font, Print
// through the print dialog, Select All, Copy and Reload.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QPrinter;
class QWebEngineView;

namespace verbolo {

class ResultViewMenu : public QObject {
    Q_OBJECT
public:
    struct Encoding {
        QString charset;  // empty: as the file's header says
        QString title;
    };
    // The character sets offered, the file's own choice first.
    static const QList<Encoding>& Encodings();

    // Serves VIEW: its right click opens this menu.
    explicit ResultViewMenu(QWebEngineView* view);
    ~ResultViewMenu() override;

    QMenu* menu() const { return menu_; }

    // The file whose encoding the user may change. Its bytes are read now:
    // every encoding shows them, until Reload reads the file again.
    void SetFile(const QString& path);
    QString File() const { return file_; }

    // Shows the file decoded as CHARSET (empty: as its header says).
    void SetEncoding(const QString& charset);
    QString CurrentEncoding() const { return encoding_; }

    // The font of text that names none, and its size.
    void SetDisplayFont(const QFont& font);
    QFont DisplayFont() const;

    // Prints the page to PRINTER, which must live until printed() comes.
    void PrintTo(QPrinter* printer);

    // The commands as the menu runs them.
    void ChooseFont();   // font dialog
    void Print();        // print dialog, then print
    void SelectAll();
    void Copy();
    void Reload();

signals:
    void printed(bool ok);

private:
    void Popup(const QPoint& pos);
    void Update();
    void ReadFile();

    QPointer<QWebEngineView> view_;
    QMenu* menu_ = nullptr;
    QMenu* encodingMenu_ = nullptr;
    QActionGroup* encodingGroup_ = nullptr;
    QAction *font_ = nullptr, *print_ = nullptr, *selectAll_ = nullptr, *copy_ = nullptr, *reload_ = nullptr;
    QString file_;
    QString encoding_;
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;
};

} // namespace verbolo
