#pragma once
// TOption, the Options dialog: three tab sheets (translation and environment,
// remote server, proxy), each with its own OK and Cancel buttons. It edits a
// copy of the main window's options; the main window stores them back only
// when the dialog closes with OK.

#include "ui/options/optionsform.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace verbolo {

class TOption : public QDialog {
    Q_OBJECT
public:
    // INTERFACELANGUAGE is the main window's stored interface language; the
    // dialog shows its French texts when it is "French".
    explicit TOption(QWidget* parent, const QString& interfaceLanguage);

    void setValues(const OptionsFormValues& values);
    OptionsFormValues values() const;
    // 1, 2 or 3; anything else leaves the first tab sheet in front.
    void showPage(int page);
    int currentPage() const;  // 1, 2 or 3

    // Shows the dialog modally and returns QDialog::Accepted or Rejected.
    // Tests install a hook that gets the dialog instead of a modal loop.
    using ExecHook = std::function<int(TOption&)>;
    static void SetExecHook(ExecHook hook);
    int run();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr;

public slots:
    void CheckBox5Click();

private:
    void FormCreate(const QString& interfaceLanguage);
    QWidget* buildTranslationSheet();
    QWidget* buildServerSheet();
    QWidget* buildProxySheet();
    void addButtons(QWidget* sheet, const char* okName, const char* cancelName, QPushButton** ok,
                    QPushButton** cancel);
};

// The French texts of the dialog, keyed by objectName(); the caption, the OK
// buttons, "ms" and "Port" keep their English texts.
struct OptionCaption {
    const char* control;
    const char* french;  // UTF-8
};
extern const OptionCaption OptionFrenchCaptions[];
extern const int OptionFrenchCaptionCount;

} // namespace verbolo
