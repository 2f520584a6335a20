#pragma once
// The Observer's about box: its name, version and build, and an OK button.

#include <QDialog>

namespace verbolo::observer {

class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
};

} // namespace verbolo::observer
