#pragma once
// The desktop web browser's start page and the addresses its user typed,
// read from the user's Chromium profile (Preferences, History) or, when there
// is none, from the Firefox profile (prefs.js, places.sqlite). The web view
// offers them as its start page and as the list of its address box.
//
// The browser keeps its history database locked while it runs; the database
// (with its write-ahead log) is copied to a temporary folder and read there.
// Nothing is ever written to the profile. Whatever cannot be found or read
// is skipped silently.

#include <QString>
#include <QStringList>
#include <optional>

namespace verbolo {

class BrowserHistory {
public:
    enum class Kind { None, Chromium, Firefox };

    struct Locations {
        QString configHome;  // $XDG_CONFIG_HOME, or ~/.config
        QString home;        // the user's home folder
        static Locations fromEnvironment();
    };

    explicit BrowserHistory(const Locations& where = Locations::fromEnvironment());

    // Which browser's profile was found, and its folder.
    Kind kind() const { return kind_; }
    QString profileDir() const { return profileDir_; }

    // The start page; nullopt when no profile was found (the caller keeps
    // what it had), empty when the profile names none.
    std::optional<QString> StartPage() const;

    // Typed addresses, most recent first, at most LIMIT; empty when there is
    // no profile or its history cannot be read.
    QStringList TypedAddresses(int limit = 25) const;

    // Reads URL values with QUERY (one text column, one integer parameter
    // LIMIT) from a copy of the SQLite database at PATH. Empty on any error.
    static QStringList ReadDatabaseCopy(const QString& path, const char* query, int limit);

private:
    Kind kind_ = Kind::None;
    QString profileDir_;
};

} // namespace verbolo
