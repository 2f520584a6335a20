#pragma once
// What a text service says it can translate. VerboloService (and any service
// that answers the same request) lists at GET /pairs every direction it can
// translate now; the main window mutes the targets that cannot be reached
// from the chosen source and says which half of the way is missing. A
// service that does not answer the request tells nothing, and nothing is
// muted.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QList>
#include <QSet>
#include <QString>

class QNetworkReply;

namespace verbolo {

class ReachablePairs {
public:
    // Reads the JSON of GET /pairs; false (and nothing known) when it is not
    // such a list.
    static bool Parse(const QByteArray& json, ReachablePairs* pairs);

    // Whether the service told its directions at all.
    bool known() const { return known_; }
    // Whether SOURCE to TARGET can be translated; true while nothing is known.
    bool reachable(const QString& source, const QString& target) const;
    // The half of SOURCE to TARGET through English that no engine takes,
    // when the other half can be translated; else the whole direction.
    QPair<QString, QString> missingHalf(const QString& source, const QString& target) const;
    int size() const { return int(pairs_.size()); }
    // Each engine the service named, in the order first named, with the
    // directions it takes part in ("fr>de").
    QList<QPair<QString, QStringList>> engines() const { return engines_; }
    bool operator==(const ReachablePairs& other) const = default;

private:
    bool has(const QString& source, const QString& target) const;

    QSet<QPair<QString, QString>> pairs_;
    QList<QPair<QString, QStringList>> engines_;
    bool known_ = false;
};

// Asks the text service at a description address for its directions, again
// whenever refresh() is called; at most one request at a time, each limited
// to a few seconds.
class ServicePairsWatcher : public QObject {
    Q_OBJECT
public:
    explicit ServicePairsWatcher(QObject* parent = nullptr);

    // The service's description address (http://127.0.0.1:8711/sd/...);
    // the directions are asked for at /pairs on the same host and port.
    void setDescriptionUrl(const QString& url);
    void refresh();
    const ReachablePairs& pairs() const { return pairs_; }

signals:
    void changed();  // what is known changed

private:
    void finished(QNetworkReply* reply);
    void take(const ReachablePairs& pairs);

    QNetworkAccessManager network_;
    QString listUrl_;
    QPointer<QNetworkReply> pending_;
    ReachablePairs pairs_;
};

} // namespace verbolo
