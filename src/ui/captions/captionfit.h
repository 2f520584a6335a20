#pragma once
// Toolbar buttons have a fixed width, picture above caption; a caption that
// is wider than its button would be cut with an ellipsis. These shrink the
// caption's type a little instead, down to a size that still reads.

class QToolButton;
class QWidget;

namespace verbolo {

// How much narrower than its button a caption must be to be drawn whole.
inline constexpr int CaptionMargin = 4;

// Sets BUTTON's font to the largest size, up to the application's font for
// tool buttons and down to MINIMUMPOINTSIZE, at which its caption fits.
void FitButtonCaption(QToolButton* button, double minimumPointSize = 5.0);

// Fits every picture-above-caption button among PARENT's descendants.
void FitButtonCaptions(QWidget* parent);

} // namespace verbolo
