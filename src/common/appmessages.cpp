/*
 * Every message goes through present: it fills an empty title from the application title, then
 * either passes the request to an installed hook and returns the hook's answer as the button, or
 * runs a modal QMessageBox. The title is a property on the application object, so it reads empty
 * before one exists.
 */
#include "common/appmessages.h"

#include <QCoreApplication>
#include <QVariant>

namespace verbolo {

namespace {
MessageHook& hook()
{
    static MessageHook h;
    return h;
}

QMessageBox::StandardButton present(QWidget* parent, MessageRequest req)
{
    if (req.title.isEmpty())
        req.title = ApplicationTitle();
    // A set hook replaces the dialog entirely; its return value stands for the pressed button.
    if (hook())
        return hook()(req);
    QMessageBox box(parent);
    box.setIcon(req.kind == MessageRequest::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setWindowTitle(req.title);
    box.setText(req.text);
    if (req.kind == MessageRequest::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

QString ApplicationTitle()
{
    if (!QCoreApplication::instance())
        return {};
    QString t = QCoreApplication::instance()->property("verboloApplicationTitle").toString();
    // An unset or empty property falls back to the application name.
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

void SetApplicationTitle(const QString& title)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->setProperty("verboloApplicationTitle", title);
}

void SetMessageHook(MessageHook h) { hook() = std::move(h); }

void ShowMessage(QWidget* parent, const QString& text, const QString& title)
{
    present(parent, {MessageRequest::Information, title, text});
}

void ShowError(QWidget* parent, const QString& text, const QString& title)
{
    present(parent, {MessageRequest::Error, title, text});
}

// Title comes before text here, unlike ShowMessage and ShowError; any answer but Yes gives false.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return present(parent, {MessageRequest::Question, title, text}) == QMessageBox::Yes;
}

} // namespace verbolo
