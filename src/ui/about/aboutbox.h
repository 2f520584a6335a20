#pragma once
// TAbout, the About box: the program's picture and name, its version, the
// support line that opens a mail to the support address, the acknowledgement
// of the page translation service and the maker's notice.

#include "core/services.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace verbolo {

class TAbout : public QDialog {
    Q_OBJECT
public:
    TAbout(QWidget* parent, const ServicesConfig& services);

    // Shows the box modally; tests install a hook that gets the box instead.
    using ExecHook = std::function<int(TAbout&)>;
    static void SetExecHook(ExecHook hook);
    int run();

    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel *Label1 = nullptr, *Label4 = nullptr, *Label2 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

public slots:
    void Button2Click();
    void Label9Click();
    void Label9MouseEnter();
    void Label9MouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString supportMail_;
    QString label9Saved_;
    bool label9Swapped_ = false;
};

// The picture of the program, drawn at SIZE pixels square.
QPixmap ProgramPicture(int size);

} // namespace verbolo
