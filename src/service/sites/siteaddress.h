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
    // The address, on this service at HOST, that a GET form with the action
    // ACTION is submitted to: the service sends the answer through the same
    // site and languages. The site's address rides in the path, which the
    // form's fields leave alone.
    QByteArray formActionFor(const QByteArray& host, const QUrl& action) const;
};

// Where a form submitted to PATH?RAWQUERY through formActionFor goes: the
// site address of its action with the fields as its query.
struct FormSubmission {
    QByteArray location;  // the site address, on this service at the host given
    QString error;        // set when the path is a form's but not one the service made
};

// The submission that PATH and RAWQUERY make, or nothing when PATH is not a form's.
std::optional<FormSubmission> RecognizeFormSubmission(const QString& path, const QByteArray& rawQuery,
                                                      const QByteArray& host);

// The site request that PATH and RAWQUERY (as sent, without "?") make, or
// nothing when they are none of the seven forms.
std::optional<SiteRequest> RecognizeSiteAddress(const QString& path, const QByteArray& rawQuery);

// The two-letter code of one of site 7's three-letter codes, or "".
QString CodeOfSiteLanguage(const QString& threeLetters);

} // namespace verbolo::service
