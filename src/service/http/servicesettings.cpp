/*
 * Reads the [Limits] and [Sites] sections of an IniFile into a ServiceSettings, leaving every
 * value whose key is absent as it was. Each numeric limit is one row of a table (key, bounds,
 * scale, setter), and the loop takes the rows in order, stopping at the first bad value, so rows
 * before it may already be written to SETTINGS when false comes back.
 */
#include "service/http/servicesettings.h"

namespace verbolo::service {

bool ReadServiceSettings(const IniFile& ini, ServiceSettings* settings, QString* error)
{
    const QString limits = QStringLiteral("Limits");
    struct Number {
        const char* key;
        qint64 low;
        qint64 high;
        qint64 scale;  // stored value per unit written
        std::function<void(qint64)> set;
    };
    HttpLimits& h = settings->http;
    const Number numbers[] = {
        {"MaxConnections", 8, 10000, 1, [&](qint64 v) { h.maxConnections = int(v); }},
        {"MaxPipelined", 1, 1000, 1, [&](qint64 v) { h.maxPipelined = int(v); }},
        {"MaxUnsentBytes", 4096, qint64(1) << 30, 1, [&](qint64 v) { h.maxUnsentBytes = v; }},
        {"MaxHeadBytes", 1024, 1024 * 1024, 1, [&](qint64 v) { h.maxHeadBytes = v; }},
        {"MaxBodyBytes", 1024, qint64(1) << 30, 1, [&](qint64 v) { h.maxBodyBytes = v; }},
        {"RequestTimeLimit", 1, 3600, 1000, [&](qint64 v) { h.requestTimeLimitMs = int(v); }},
        {"IdleTimeLimit", 1, 3600, 1000, [&](qint64 v) { h.idleTimeLimitMs = int(v); }},
        {"MaxPageTextLength", 1000, 100 * 1000 * 1000, 1, [&](qint64 v) { settings->maxPageTextLength = v; }},
    };
    for (const Number& n : numbers) {
        const QString key = QString::fromLatin1(n.key);
        if (!ini.hasKey(limits, key))
            continue;
        const QString text = ini.readString(limits, key, {}).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        // The bounds apply to the value as written, before scaling: RequestTimeLimit=20 passes the
        // 1 to 3600 check and is then stored as 20 * 1000 = 20000 ms.
        if (!ok || v < n.low || v > n.high) {
            *error = QStringLiteral("[Limits] %1 must be a whole number from %2 to %3, not \"%4\".")
                         .arg(key).arg(n.low).arg(n.high).arg(text);
            return false;
        }
        n.set(v * n.scale);
    }
    const QString sites = QStringLiteral("Sites");
    QString why;
    // The list is split on commas with empty pieces dropped, so "a,,b," gives two entries; an
    // absent key reads as empty and gives an empty list for setAllowed to judge.
    if (!settings->destinations.setAllowed(
            ini.readString(sites, QStringLiteral("AllowedHosts"), {}).split(u',', Qt::SkipEmptyParts), &why)) {
        *error = QStringLiteral("[Sites] AllowedHosts: %1").arg(why);
        return false;
    }
    return true;
}

} // namespace verbolo::service
