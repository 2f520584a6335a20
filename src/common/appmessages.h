#pragma once
// Message boxes of the three windowed programs: no icon, titled with the
// program's title, one OK button (or Yes and No for a question). Tests put a
// hook in place to answer them without a screen.

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace verbolo {

// The program's title ("Verbolo  3.20"), kept apart from Qt's display name,
// which some platforms append to every window caption.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

struct MessageRequest {
    enum Kind { Information, Error, Question };
    Kind kind = Information;
    QString title;
    QString text;
};

// Returns the button pressed (QMessageBox::Ok, Yes or No).
using MessageHook = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void SetMessageHook(MessageHook hook);

// A plain message: no icon, OK, titled with TITLE or the program's title.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = QString());
// The application's standard error box for a failed command.
void ShowError(QWidget* parent, const QString& text, const QString& title = QString());
// A Yes/No question without an icon; true for Yes.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

} // namespace verbolo
