/*
 * Classifies fetch destinations: IsNonPublicAddress marks loopback, private, link-local,
 * unique-local and unspecified addresses, and DestinationPolicy holds the user's exceptions as
 * host names and address ranges. setAllowed validates the whole list before storing anything, so a
 * bad entry leaves the previous policy in force.
 */
#include "service/sites/destinationpolicy.h"

#include <QRegularExpression>

namespace verbolo::service {

namespace {

// The address itself, or the IPv4 address that an IPv4-mapped IPv6 one
// carries.
QHostAddress Plain(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped && address.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(v4) : address;
}

} // namespace

bool IsNonPublicAddress(const QHostAddress& given)
{
    const QHostAddress address = Plain(given);
    // An unset address is treated as non-public.
    if (address.isNull())
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        static const QPair<QHostAddress, int> ranges[] = {
            QHostAddress::parseSubnet(QStringLiteral("0.0.0.0/8")),
            QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
            QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8")),
            QHostAddress::parseSubnet(QStringLiteral("169.254.0.0/16")),
            QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
            QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        };
        for (const auto& r : ranges) {
            if (address.isInSubnet(r))
                return true;
        }
        return false;
    }
    static const QPair<QHostAddress, int> ranges[] = {
        QHostAddress::parseSubnet(QStringLiteral("::/128")),
        QHostAddress::parseSubnet(QStringLiteral("::1/128")),
        QHostAddress::parseSubnet(QStringLiteral("fe80::/10")),
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7")),
    };
    for (const auto& r : ranges) {
        if (address.isInSubnet(r))
            return true;
    }
    return false;
}

bool DestinationPolicy::setAllowed(const QStringList& entries, QString* error)
{
    // Accepts labels of lower-case letters, digits, underscores and inner hyphens joined by dots,
    // with an optional leading dot; "-bad" and "a..b" fail.
    static const QRegularExpression hostName(
        QStringLiteral("^\\.?([a-z0-9_]([a-z0-9_-]*[a-z0-9_])?)(\\.[a-z0-9_]([a-z0-9_-]*[a-z0-9_])?)*$"));
    QStringList names;
    QList<QPair<QHostAddress, int>> ranges;
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed().toLower();
        if (entry.isEmpty())
            continue;
        QHostAddress single;
        // A single address becomes a /32 or /128 range. It is unmapped first, so it matches what
        // allowsAddress compares.
        if (single.setAddress(entry)) {
            const QHostAddress plain = Plain(single);
            ranges.append({plain, plain.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128});
            continue;
        }
        if (entry.contains(u'/')) {
            const QPair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
            if (range.first.isNull()) {
                *error = QStringLiteral("\"%1\" is not an address range such as 10.1.0.0/16.").arg(raw.trimmed());
                return false;
            }
            ranges.append(range);
            continue;
        }
        if (!hostName.match(entry).hasMatch()) {
            *error = QStringLiteral("\"%1\" is neither a host name nor an address.").arg(raw.trimmed());
            return false;
        }
        names << entry;
    }
    // The stored lists change only after every entry has passed; m_entries keeps each entry's
    // trimmed spelling, not its lower-cased form.
    m_entries.clear();
    for (const QString& e : entries) {
        if (!e.trimmed().isEmpty())
            m_entries << e.trimmed();
    }
    m_names = names;
    m_ranges = ranges;
    return true;
}

bool DestinationPolicy::allowsName(const QString& givenHost) const
{
    QString host = givenHost.toLower();
    while (host.endsWith(u'.'))
        host.chop(1);
    for (const QString& n : m_names) {
        // ".corp.example" allows "a.corp.example" and "corp.example" but not "xcorp.example"; an
        // entry without a leading dot needs an exact match.
        if (n.startsWith(u'.') ? (host.endsWith(n) || host == QStringView(n).mid(1)) : host == n)
            return true;
    }
    return false;
}

bool DestinationPolicy::allowsAddress(const QHostAddress& given) const
{
    const QHostAddress address = Plain(given);
    if (!IsNonPublicAddress(address))
        return true;
    for (const auto& r : m_ranges) {
        if (address.isInSubnet(r))
            return true;
    }
    return false;
}

} // namespace verbolo::service
