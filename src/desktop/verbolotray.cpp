/*
 * Builds the tray icon and its menu, turning clicks and menu actions into signals for the caller.
 * setTexts fills the entry labels and keeps the texts. showShortcut and setKeepInTray then set the
 * checkable entries without emitting their toggles. ShortcutStateText derives the state line from
 * the wanted flag and the shortcut's reported state.
 */
#include "desktop/verbolotray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace verbolo {

VerboloTray::VerboloTray(const QIcon& icon, QObject* parent) : QObject(parent)
{
    // No parent: the menu is a widget and this is a plain QObject, so the destructor deletes it.
    menu_ = new QMenu;
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    // Entries start without text; setTexts labels them.
    auto entry = [this](const char* name) {
        QAction* a = menu_->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    show_ = entry("TrayShow");
    translate_ = entry("TrayTranslateClipboard");
    menu_->addSeparator();
    shortcut_ = entry("TrayShortcut");
    shortcut_->setCheckable(true);
    shortcutState_ = entry("TrayShortcutState");
    shortcutState_->setEnabled(false);
    keepInTray_ = entry("TrayKeepInTray");
    keepInTray_->setCheckable(true);
    menu_->addSeparator();
    quit_ = entry("TrayQuit");
    connect(show_, &QAction::triggered, this, &VerboloTray::showWindowRequested);
    connect(translate_, &QAction::triggered, this, &VerboloTray::translateClipboardRequested);
    connect(shortcut_, &QAction::toggled, this, &VerboloTray::shortcutToggled);
    connect(keepInTray_, &QAction::toggled, this, &VerboloTray::keepInTrayToggled);
    connect(quit_, &QAction::triggered, this, &VerboloTray::quitRequested);

    icon_ = new QSystemTrayIcon(icon, this);
    icon_->setToolTip(QStringLiteral("Verbolo"));
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, a plain click, translates; the context menu comes from setContextMenu.
        if (reason == QSystemTrayIcon::Trigger)
            emit translateClipboardRequested();
    });
    setTexts(DesktopTexts());
}

VerboloTray::~VerboloTray() { delete menu_; }

void VerboloTray::setTexts(const DesktopTexts& texts)
{
    texts_ = texts;
    show_->setText(texts.showWindow);
    translate_->setText(texts.translateClipboard);
    keepInTray_->setText(texts.keepInTray);
    quit_->setText(texts.quit);
    // keys_ is empty until the first showShortcut, so the key name in this label is empty before
    // that.
    shortcut_->setText(texts.shortcutOn.arg(keys_.toString(QKeySequence::NativeText)));
}

QString VerboloTray::ShortcutStateText(const DesktopTexts& texts, const QKeySequence& keys, bool wanted,
                                       const GlobalShortcut* shortcut)
{
    const QString name = keys.toString(QKeySequence::NativeText);
    // Order matters: a shortcut that is not wanted reads as shortcutOff whatever the desktop
    // reports, and a null shortcut reads as shortcutNone before any state is asked. Active adds
    // the way in brackets, so the X11 grab shows "(X11 key grab)".
    if (!wanted)
        return texts.shortcutOff;
    if (!shortcut)
        return texts.shortcutNone;
    switch (shortcut->state()) {
    case GlobalShortcut::State::Active:
        return texts.shortcutOn.arg(name) + QStringLiteral(" (") + shortcut->way() + u')';
    case GlobalShortcut::State::Clash:
        return texts.shortcutClash.arg(name);
    case GlobalShortcut::State::Pending:
        return texts.shortcutOn.arg(name) + QStringLiteral(" ...");
    case GlobalShortcut::State::Unsupported:
        return texts.shortcutNone;
    case GlobalShortcut::State::Off:
        return texts.shortcutOff;
    case GlobalShortcut::State::Failed:
        break;
    }
    // Failed, or any value the switch does not return for, shows the shortcut's own error text.
    return shortcut->error();
}

void VerboloTray::showShortcut(const QKeySequence& keys, bool wanted, const GlobalShortcut* shortcut)
{
    keys_ = keys;
    wanted_ = wanted;
    shortcut_->setText(texts_.shortcutOn.arg(keys.toString(QKeySequence::NativeText)));
    // Blocks toggled while the check mark follows WANTED, so setting it does not emit
    // shortcutToggled back to the caller.
    const QSignalBlocker block(shortcut_);
    shortcut_->setChecked(wanted);
    // Disabled only when the shortcut is wanted but there is no way on this desktop.
    shortcut_->setEnabled(shortcut != nullptr || !wanted);
    shortcutState_->setText(ShortcutStateText(texts_, keys, wanted, shortcut));
}

void VerboloTray::setKeepInTray(bool keep)
{
    // Same blocking as in showShortcut, so keepInTrayToggled is not emitted for this call.
    const QSignalBlocker block(keepInTray_);
    keepInTray_->setChecked(keep);
}

void VerboloTray::show() { icon_->show(); }

bool VerboloTray::visible() const { return icon_->isVisible(); }

} // namespace verbolo
