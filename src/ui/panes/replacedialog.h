#pragma once
// The modeless replace dialog: a find text and a replace text, Find Next,
// Replace, Replace All and Cancel. Created once with the window, it keeps
// both texts for as long as the program runs.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace verbolo {

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);
    QString findText() const;
    QString replaceText() const;
    void setFindText(const QString& text);
    void setReplaceText(const QString& text);
    // Whether the last replace request came from Replace All.
    bool replaceAllRequested() const { return replaceAll_; }
    void present();

    QLineEdit* FindText = nullptr;
    QLineEdit* ReplaceText = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QPushButton* ReplaceBtn = nullptr;
    QPushButton* ReplaceAllBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

signals:
    void findNext();
    // Replace and Replace All both arrive here; replaceAllRequested() tells them apart.
    void replace();

private:
    bool replaceAll_ = false;
};

} // namespace verbolo
