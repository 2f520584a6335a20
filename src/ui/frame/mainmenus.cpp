/*
 * Fills the menu bar with two helpers. One adds a top-level menu and gives the menu and its
 * menu-bar action the same object name. The other adds an entry with an object name and an
 * optional shortcut. These object names are the keys that caption tables pass to SetControlText,
 * so a renamed control is no longer relabelled. Server entries come from ServerMenuEntries. The
 * Interface entries take their text from their names.
 */
#include "ui/frame/mainmenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace verbolo {

void BuildMainMenus(QMenuBar* bar)
{
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        // With the shared name, SetControlText finds the QMenu first and sets its title, which is
        // also the text of this action in the bar.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [](QMenu* m, const char* name, const QString& text, const char* key = nullptr) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        // A null key leaves the entry without a shortcut.
        if (key)
            a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        return a;
    };

    QMenu* file = menu("N1", QStringLiteral("&File"));
    item(file, "Opensourcefile1", QStringLiteral("&Open Source Document ..."), "Ctrl+O");
    item(file, "Open1", QStringLiteral("&Save Translated Document ..."), "Ctrl+S");
    file->addSeparator();
    item(file, "Print1", QStringLiteral("Print ..."), "Ctrl+P");
    item(file, "PrinterSetup1", QStringLiteral("Printer Setup"));
    file->addSeparator();
    item(file, "Exit1", QStringLiteral("E&xit"), "Ctrl+Q");

    QMenu* edit = menu("Edit1", QStringLiteral("&Edit"));
    item(edit, "Undo1", QStringLiteral("Undo"), "Ctrl+Z");
    item(edit, "Redo1", QStringLiteral("Redo"), "Ctrl+Y");
    edit->addSeparator();
    item(edit, "Copy1", QStringLiteral("Copy"), "Ctrl+C");
    item(edit, "Cut1", QStringLiteral("Cut"), "Ctrl+X");
    item(edit, "Paste1", QStringLiteral("Paste"), "Ctrl+V");
    item(edit, "SelectAll1", QStringLiteral("Select All"), "Ctrl+A");
    edit->addSeparator();
    item(edit, "Find1", QStringLiteral("Find ..."), "Ctrl+F");
    item(edit, "Replace1", QStringLiteral("Replace ..."), "Ctrl+R");
    edit->addSeparator();
    item(edit, "CopyTranslation1", QStringLiteral("Copy Translation"), "Ctrl+Shift+C");
    item(edit, "History1", QStringLiteral("History ..."));

    // Object names here must match the caption table's keys exactly, as they stand.
    QMenu* translate = menu("ranslate1", QStringLiteral("&Translate"));
    item(translate, "ranslateSinglethreaded1", QStringLiteral("Translate"), "Ctrl+T");

    QMenu* server = menu("Server1", QStringLiteral("&Server"));
    // Only the entry whose server is TextServer::One, "Server 1", starts checked.
    for (const ServerMenuEntry& row : ServerMenuEntries) {
        QAction* a = item(server, row.name, QString::fromLatin1(row.caption));
        a->setCheckable(true);
        a->setChecked(row.server == TextServer::One);
    }

    QMenu* screen = menu("Screen1", QStringLiteral("&Interface"));
    for (const char* name : {"English1", "French1", "Spanish1", "German1", "Italian1", "Portuguese1", "Korean1",
                             "Japanese1"}) {
        // chopped(1) drops the trailing character of the name, so "English1" becomes "English".
        QAction* a = item(screen, name, QString::fromLatin1(name).chopped(1));
        a->setCheckable(true);
        // Only English starts checked.
        a->setChecked(qstrcmp(name, "English1") == 0);
        // Korean has no caption column: its entry stays hidden.
        a->setVisible(qstrcmp(name, "Korean1") != 0);
    }
    // Chinese gets its caption in its own script rather than from its name, and starts unchecked.
    item(screen, "Chinese1", QString::fromUtf8("简体中文"))->setCheckable(true);

    QMenu* voice = menu("Voice1", QStringLiteral("&Voice"));
    // The menu is built, but its bar entry is hidden, so it shows nowhere until made visible.
    voice->menuAction()->setVisible(false);

    QMenu* preference = menu("Preference1", QStringLiteral("&Preference"));
    item(preference, "ranslate2", QStringLiteral("Translation Settings"));
    item(preference, "Network1", QStringLiteral("Server Settings"));
    item(preference, "ProxySettings1", QStringLiteral("Proxy Settings"));
    preference->addSeparator();
    item(preference, "Engines1", QStringLiteral("Translation Engines ..."));

    QMenu* help = menu("Help1", QStringLiteral("&Help"));
    item(help, "Manual1", QStringLiteral("Manual"), "F1");
    help->addSeparator();
    item(help, "Update1", QStringLiteral("Live Update ..."));
    item(help, "Homepage1", QStringLiteral("Homepage ..."));
    help->addSeparator();
    item(help, "About1", QStringLiteral("About ..."));
}

} // namespace verbolo
