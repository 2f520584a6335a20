#pragma once
// MainToolbar, the main window's toolbar Panel1: the text view's buttons, the
// web view's buttons that take their places while the web view shows, and the
// two language lists CB1 and CB2 with their flags. It lays itself out across
// the window's width and swaps the two button sets; the window wires the
// buttons to their commands.
//
// The buttons stand in a row of places from the left, the language lists at
// the right end, as wide as their longest entry needs. A button whose caption
// does not fit widens into the room the row has before the lists (the
// buttons after it move along); where the room is short, every such button
// gets an equal share and its caption is cut (see captionfit.h).

#include <QObject>

class QComboBox;
class QToolButton;
class QWidget;

namespace verbolo {

class MainToolbar : public QObject {
    Q_OBJECT
public:
    static constexpr int Height = 52;

    // Makes the toolbar on CLIENT, showing the text view's buttons.
    explicit MainToolbar(QWidget* client);

    QWidget* panel() const { return panel_; }
    // The button whose object name is NAME.
    QToolButton* button(const char* name) const;
    QComboBox* sourceList() const { return cb1_; }
    QComboBox* targetList() const { return cb2_; }

    // Spans WIDTH, the language lists at its right end.
    void layOut(int width);
    // Lays the row out again for new captions, type or style.
    void fitCaptions();
    // The web buttons stand where the text buttons stood, and back.
    void showWebButtons();
    void showTextButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* makeLanguageList(const char* name, const QString& accessible, int top);
    void placeButtons(int room);

    QWidget* panel_ = nullptr;
    QComboBox* cb1_ = nullptr;
    QComboBox* cb2_ = nullptr;
    int width_ = 0;
    bool web_ = false;  // the web view's buttons show
};

} // namespace verbolo
