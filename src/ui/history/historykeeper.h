#pragma once
// HistoryKeeper, the main window's hold on the kept translations: it records
// each translation that ends through one call, follows the [History]
// settings (keep or not, how many) and hands the store to the History
// window. The database is opened at the first need. A fault (a damaged or
// locked file, a full disk) never stops a translation: it is told once in an
// error box, and again only after the history has worked in between.

#include "core/settings.h"
#include "history/historystore.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace verbolo {

struct EndedTranslation;

class HistoryKeeper : public QObject {
    Q_OBJECT
public:
    // PATH is the database file (":memory:" keeps the history for this run
    // only); message boxes open over WINDOW.
    HistoryKeeper(const QString& path, QWidget* window);

    const HistorySettings& settings() const { return settings_; }
    void setSettings(const HistorySettings& settings);

    // Keeps TRANSLATION, made by ENGINE, when keeping is on.
    void record(const EndedTranslation& translation, const QString& engine);
    // The store, opened; null with faultText() when it cannot be opened.
    HistoryStore* store();
    // Tells the user about the store's last fault, once per fault.
    void reportFault();
    QString faultText() const { return store_.error(); }

signals:
    void recorded();  // a new entry is in

private:
    QString path_;
    QPointer<QWidget> window_;
    HistorySettings settings_;
    HistoryStore store_;
    bool opened_ = false;
    QString toldFault_;   // the fault last told; empty after a command that worked
};

} // namespace verbolo
