#pragma once
// A drop-down box with an edit part whose entries are chosen only from its
// list: picking an entry in the drop-down list (mouse or keys), or stepping
// through the entries with the arrow keys or the wheel, emits entryChosen.
// Text typed into the edit part, or left there, runs nothing, even when it
// matches an entry: Qt's own box would report that as an activation when
// editing ends (leaving the box, Enter).

#include <QComboBox>

namespace verbolo {

class ListChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ListChoiceBox(QWidget* parent = nullptr);

signals:
    // INDEX: the entry chosen from the list.
    void entryChosen(int index);

private:
    bool editing_ = false;  // inside the edit part's end of editing
};

} // namespace verbolo
