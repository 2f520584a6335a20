#pragma once
// The modeless find dialog: a find text, Find Next and Cancel. It is created
// once with the window and keeps its text for as long as the program runs.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace verbolo {

// What both search dialogs do when their command runs: show DIALOG, or bring
// it to the front when it is open already, with FINDTEXT focused and selected.
void PresentSearchDialog(QDialog* dialog, QLineEdit* findText);

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);
    QString findText() const;
    void setFindText(const QString& text);
    // Shows the dialog, or brings it to the front when it is open already.
    void present();

    QLineEdit* FindText = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

signals:
    void findNext();
};

} // namespace verbolo
