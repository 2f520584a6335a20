#pragma once
// Captions under pictures on toolbar buttons. A caption wider than its button
// is first set in a slightly narrower or smaller type, never under the
// desktop's smallest readable size; the toolbar then widens the button where
// its row has room; what still does not fit is drawn cut with an ellipsis,
// and the whole caption becomes the button's accessible name and tool tip.

#include <QToolButton>

namespace verbolo {

// How much narrower than its button a caption must be to be drawn whole.
inline constexpr int CaptionMargin = 4;

// A picture-above-caption button that draws a caption too wide for it cut
// with an ellipsis; text() keeps the whole caption.
class CaptionButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

    // The caption as drawn: the whole text without mnemonic marks, or its
    // start and an ellipsis.
    QString shownCaption() const;

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override;
};

// The desktop's smallest readable type, in pixels on WIDGET's screen, but no
// larger than WIDGET's own type: captions are never set larger than the rest.
int SmallestCaptionPixels(const QWidget* widget);

// The narrowest width at which BUTTON shows its whole caption in a type that
// is still readable (its own type, narrowed or made smaller down to
// SmallestCaptionPixels).
int CaptionWidthNeeded(const QToolButton* button);

// Sets BUTTON's type to the largest, up to the application's type for tool
// buttons and down to SmallestCaptionPixels, at which its caption fits its
// present width. A caption that fits in none is cut with an ellipsis (a
// CaptionButton draws it so) and BUTTON's accessible name and tool tip carry
// it whole.
void FitButtonCaption(QToolButton* button);

// The share of ROOM pixels each of several controls gets when they want
// WANTED[i] more pixels each: all they want when it is enough, else the same
// most for everyone (the smaller wants in full), never more than ROOM in all.
QList<int> ShareRoom(const QList<int>& wanted, int room);

} // namespace verbolo
