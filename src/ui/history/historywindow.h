#pragma once
// The History window (HistoryForm): the kept translations, newest first, each
// line with its time, languages and the start of its source text; a search
// box that narrows the list as one types (over source and result); the
// chosen entry's source and result below; Put Back (or a double click) hands
// the entry to the main window, Delete and Clear All remove entries, and the
// keep check box with its size box sets the [History] settings. It does not
// block the main window and refreshes itself when a translation is kept.

#include "history/historystore.h"
#include "ui/captions/interfacelanguages.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace verbolo {

class HistoryKeeper;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(HistoryKeeper& keeper, QWidget* parent);

    void applyLanguage(InterfaceLanguageId language);
    // Reads the list again for the search box's text.
    void refresh();
    // The ids of the listed entries, top first.
    QList<qint64> listedIds() const;

signals:
    void putBack(const verbolo::HistoryEntry& entry);

private:
    void showChosen();
    void putBackChosen();
    void deleteChosen();
    void clearAll();
    void settingsEdited();
    qint64 chosenId() const;

    HistoryKeeper& keeper_;
    InterfaceLanguageId language_ = InterfaceLanguageId::English;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    QLabel* note_ = nullptr;
    QCheckBox* keep_ = nullptr;
    QSpinBox* size_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* delete_ = nullptr;
    QTimer searchTimer_;   // the list follows the typing after a short pause
};

} // namespace verbolo
