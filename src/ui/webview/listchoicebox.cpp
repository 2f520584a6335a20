#include "ui/webview/listchoicebox.h"

#include <QLineEdit>

namespace verbolo {

ListChoiceBox::ListChoiceBox(QWidget* parent) : QComboBox(parent)
{
    // Signals reach their slots in the order they were connected: the first
    // pair runs before the box's own handling of the end of editing (which
    // may report an activation), the second pair after it.
    auto* edit = new QLineEdit(this);
    auto enter = [this] { editing_ = true; };
    auto leave = [this] { editing_ = false; };
    connect(edit, &QLineEdit::returnPressed, this, enter);
    connect(edit, &QLineEdit::editingFinished, this, enter);
    setLineEdit(edit);
    connect(edit, &QLineEdit::returnPressed, this, leave);
    connect(edit, &QLineEdit::editingFinished, this, leave);
    // Typing completes nothing: the edit part's text is the user's own.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!editing_)
            emit entryChosen(index);
    });
}

} // namespace verbolo
