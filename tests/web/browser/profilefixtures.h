#pragma once
// Fixture profiles of the desktop browsers, written into a test's temporary
// folder: a Chromium profile (Preferences, History) and a Firefox profile
// (profiles.ini, prefs.js, places.sqlite).

#include <QList>
#include <QString>

namespace verbolo::fixtures {

struct TypedPlace {
    QString url;
    int typed;            // typed count (Chromium) or typed flag (Firefox)
    qint64 lastVisit;     // larger is more recent
};

// CONFIGHOME/chromium/Default. A null HOMEPAGE leaves the key out.
QString WriteChromiumProfile(const QString& configHome, const QString& homepage,
                             const QList<TypedPlace>& places, bool newTabPage = false);
// HOME/.mozilla/firefox with one profile. PREFSLINE is written into prefs.js.
QString WriteFirefoxProfile(const QString& home, const QString& prefsLine,
                            const QList<TypedPlace>& places);
// Adds one place to an existing history database.
void AddPlace(const QString& database, bool chromium, const TypedPlace& place);

} // namespace verbolo::fixtures
