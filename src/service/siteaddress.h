#pragma once
// Recognition of the seven page translation sites' address forms as they
// reach the service: each site's path, its query keys joined by "&&" (a
// single "&" is taken too), its way of naming the languages (pair codes,
// site 4's direction names such as "French/English", site 7's three-letter
// codes) and the page address, which the client puts in verbatim.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace verbolo::service {

struct SiteRequest {
    int site = 0;      // 1 to 7
    QString source;    // two-letter codes
    QString target;
    QUrl page;         // the page to fetch, http or https
    QByteArray prefix; // path and query up to the page address
    QByteArray suffix; // what the address carries after the page address
    QString error;     // set when the address has a site's form but cannot be served

    bool ok() const { return error.isEmpty(); }
    // The address, on this service at HOST, that brings PAGE through the same
    // site and languages.
    QByteArray addressFor(const QByteArray& host, const QUrl& page) const;
};

// The site request that PATH and RAWQUERY (as sent, without "?") make, or
// nothing when they are none of the seven forms.
std::optional<SiteRequest> RecognizeSiteAddress(const QString& path, const QByteArray& rawQuery);

// The two-letter code of one of site 7's three-letter codes, or "".
QString CodeOfSiteLanguage(const QString& threeLetters);

} // namespace verbolo::service
