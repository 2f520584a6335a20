#pragma once
// TForm1, Runeview's one window: the result page in the browser WB1 over a
// panel of four buttons. The page is loaded once, when the window is made;
// everything beyond showing it goes through the browser's page menu (the
// one the main program's web view has too: encodings, display font, print,
// copy, select all, reload), to which the buttons point the user.

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace verbolo {
class Browser;
}

namespace verbolo::viewer {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // DIRECTORY: where "Result.htm" is read; empty: ResultDirectory().
    explicit TForm1(const QString& directory = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    static QString Caption() { return QStringLiteral("Runeview for Verbolo V2.00"); }
    static QString Title() { return QStringLiteral("Runeview"); }
    // The help message: nine lines joined by carriage returns.
    static QString HelpText();

    QString ResultPath() const { return resultPath_; }

    std::unique_ptr<Browser> browser;   // WB1 behind the browser interface
    QWidget* WB1 = nullptr;             // the browser's widget
    QWidget* Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr;

public slots:
    void FormCreate();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

private:
    QString resultPath_;
};

} // namespace verbolo::viewer
