#pragma once
// The main window's menu bar MainMenu1: File, Edit, Translate, Server,
// Interface, the hidden Voice menu, Preference and Help, each entry with its
// control name as object name, its design text and its shortcut. The window
// wires the entries to their commands.

#include "core/textserver.h"

class QMenuBar;

namespace verbolo {

// The Server menu's entries and the text services they choose. The captions
// and the service numbers cross: "Server 2" is service 3, "Server 3" service 2.
struct ServerMenuEntry {
    const char* name;
    const char* caption;
    TextServer server;
};
inline constexpr ServerMenuEntry ServerMenuEntries[] = {
    {"XMethodMenu", "Server 1", TextServer::One},
    {"Xmethod2001", "Server 2", TextServer::Three},
    {"VelociGenMenu", "Server 3", TextServer::Two},
};

// Fills BAR with every menu; "Server 1" and "English" carry the check mark.
void BuildMainMenus(QMenuBar* bar);

} // namespace verbolo
