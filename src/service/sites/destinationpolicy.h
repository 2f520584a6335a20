#pragma once
// Where the sites may fetch pages from. Any web page the user opens can ask
// the service for a page, so the service must not become its way into this
// machine or the local network: an address on loopback, in a private range
// (10/8, 172.16/12, 192.168/16), link-local (169.254/16, fe80::/10), unique
// local (fc00::/7) or unspecified (0/8, ::) is refused, checked on the
// addresses a name resolves to, at the first address and at every redirect.
// People who translate their intranet's pages name the hosts or ranges to
// allow in the settings file:
//
//   [Sites]
//   AllowedHosts=wiki.intranet, .corp.example, 10.1.0.0/16, fd00::/8, 127.0.0.1
//
// A name allows that host (a leading dot: that domain and its hosts); an
// address or a range in CIDR form allows the addresses in it.

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace verbolo::service {

class DestinationPolicy {
public:
    DestinationPolicy() = default;

    // Reads the entries of an AllowedHosts list. False and ERROR (naming the
    // entry) when one is neither a host name nor an address or range.
    bool setAllowed(const QStringList& entries, QString* error);
    QStringList allowed() const { return m_entries; }

    // Whether HOST (a name, lower case) is allowed by name, whatever it resolves to.
    bool allowsName(const QString& host) const;
    // Whether ADDRESS may be fetched from: a public address, or one the
    // settings allow.
    bool allowsAddress(const QHostAddress& address) const;

private:
    QStringList m_entries;
    QStringList m_names;                        // "wiki.intranet", ".corp.example"
    QList<QPair<QHostAddress, int>> m_ranges;   // address, prefix length
};

// Whether ADDRESS is one a page on the web has no business reaching through
// this machine: loopback, private, link-local, unique local or unspecified
// (an IPv4 address written as IPv6 counts as itself).
bool IsNonPublicAddress(const QHostAddress& address);

} // namespace verbolo::service
