#pragma once
// The Translation Engines window (EnginesForm): the engines the selected text
// service names in its list of directions, each with the directions it takes
// part in, and how to add a server. It shows what ServicePairsWatcher last
// heard and follows it while open.

#include "ui/captions/interfacelanguages.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace verbolo {

class ServicePairsWatcher;

class EnginesWindow : public QDialog {
    Q_OBJECT
public:
    EnginesWindow(ServicePairsWatcher& pairs, QWidget* parent);
    void applyLanguage(InterfaceLanguageId language);
    void fill();

private:
    ServicePairsWatcher& pairs_;
    QTreeWidget* tree_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace verbolo
