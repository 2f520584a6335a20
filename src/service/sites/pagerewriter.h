#pragma once
// Prepares a translated page for the browser that asked for it through a
// site: a <base href> naming the page's own address, so that its pictures,
// styles and scripts load from where the page came from, and, for the sites
// whose links the client does not send through the site again, every link
// (a and area href, frame and iframe src) rewritten into the address that
// brings its target back through the same site and languages, and their
// GET forms sent there too.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace verbolo::service {

// LINKFOR gives the address through the site for an absolute http(s) page
// address; without it links are left as they are. Links to other schemes
// (mailto:, javascript: ...) and links within the page ("#part") stay.
// FORMFOR gives the address through the site that a GET form with the given
// action is submitted to (the form's fields replace the action's query, so
// the action cannot carry the site's own query); without it, or for POST
// forms, which go to their origin untranslated, the action stays. A form
// without an action is given the page's own address, which it means.
QString RewritePage(const QString& html, const QUrl& pageUrl,
                    const std::function<QByteArray(const QUrl&)>& linkFor = {},
                    const std::function<QByteArray(const QUrl&)>& formFor = {});

// How many characters of text a page holds, as a translation engine sees
// it: what is outside tags, comments, scripts and styles, a character
// reference counting as one.
qsizetype PageTextLength(const QString& html);

// TEXT with HTML character references (&amp;, &#233;, &#xE9; ...) replaced.
QString DecodeHtmlEntities(const QString& text);

} // namespace verbolo::service
