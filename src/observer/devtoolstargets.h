#pragma once
// What a Chromium-family browser says on its DevTools port, read without any
// network: the target list of /json/list, the browser's socket address of
// /json/version and the answers to protocol commands. Everything here takes
// bytes from outside and trusts none of them.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace verbolo::observer {

struct TDevToolsTarget {
    QString id;
    QString title;
    QString url;
};

// The page targets of a /json/list answer (tabs and windows; file: targets are
// the folder windows), in the order given. False, with PAGES empty, for
// anything but a JSON array; entries that are not objects, are not of type
// "page" or have no id are left out.
bool ParseTargetList(const QByteArray& json, QList<TDevToolsTarget>* pages);

// The browser escapes titles in that list as for HTML (&amp; &lt; &gt; &quot;
// &#39;); this gives the page's own title back, read in one pass.
QString UnescapeListTitle(const QString& title);

// The path of the browser's own socket from a /json/version answer
// ("/devtools/browser/..."), or empty.
QString ParseBrowserSocketPath(const QByteArray& json);

// The DevTools address of the setting BrowserDevTools: "http://host:port" or
// just "host:port" (as the Site keys are written); a missing port is 80.
// False, with WHY saying in plain words what is wrong, for a value that
// names no usable address (another scheme, no host, port 0, not an address).
bool ParseDevToolsAddress(const QString& value, QUrl* address, QString* why);

// The socket address of PATH on the configured DevTools address DEVTOOLS:
// only the path ever comes from the browser, so that a command never goes to
// another host than the one the settings name.
QUrl DevToolsSocketUrl(const QUrl& devTools, const QString& path);
QString PageSocketPath(const QString& targetId);

// A protocol command as sent over the socket.
QByteArray CommandMessage(int id, const QString& method, const QJsonObject& params);

// One message from the socket. Returns false when it is no answer to command
// ID (an event, another command, or not JSON at all). Otherwise RESULT holds
// the command's result, and ERROR the browser's message when it refused.
bool ParseCommandAnswer(const QByteArray& message, int id, QJsonObject* result, QString* error);

// Cuts a browser command into program and arguments without a shell: blanks
// separate, double quotes group, nothing is ever run or expanded except a "~"
// that begins a word or follows "=", which stands for HOME.
QStringList SplitBrowserCommand(const QString& command, const QString& home);

} // namespace verbolo::observer
