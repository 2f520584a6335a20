#pragma once
// The Translation Engines window (EnginesForm): the engines the selected text
// service names in its list of directions, each with the directions it takes
// part in, and below them the servers of VerboloService's settings file, to
// add, test and remove (ServersPanel). It shows what ServicePairsWatcher last
// heard and follows it while open; after the file is written it asks the
// service again once the service has had time to take the change.

#include "ui/captions/interfacelanguages.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace verbolo {

class ServicePairsWatcher;
class ServersPanel;

class EnginesWindow : public QDialog {
    Q_OBJECT
public:
    // CONFIGPATH: the service's settings file; empty: its default place.
    EnginesWindow(ServicePairsWatcher& pairs, QWidget* parent, const QString& configPath = QString());
    void applyLanguage(InterfaceLanguageId language);
    void fill();
    ServersPanel* servers() const { return servers_; }

protected:
    // The file may have changed while the window was closed.
    void showEvent(QShowEvent* event) override;

private:
    ServicePairsWatcher& pairs_;
    QTreeWidget* tree_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* close_ = nullptr;
    ServersPanel* servers_ = nullptr;
    InterfaceLanguageId language_ = InterfaceLanguageId::English;
};

} // namespace verbolo
