#pragma once
// A document layout that can hold back text added at the end of a pane. A
// text edit lays out every insertion at once; a run that adds a megabyte
// piece by piece at the end of the target pane would spend more time laying
// out than translating, although the user sees only the first screenful.
// While a pane holds its tail, text added at its end below the visible area
// goes into the document (Save, Find and the like see it) but is not laid
// out; on release, Qt's lazy layout lays the document out again in steps
// between events, at once as far as the view reaches. Without a hold the
// layout is the one Qt's text edit uses.

#include <QtGlobal>

class QTextEdit;

namespace verbolo {

// Gives PANE's document the layout that can hold back its tail.
void InstallTailHoldingLayout(QTextEdit* pane);

enum class TailHold {
    BelowView,  // text whose paragraph starts below the visible area
    All,        // all text added at the end
};
// (Text added to a paragraph that is laid out already keeps the lines laid
// out before it: they still show that paragraph's earlier text rightly.)

// From now on, text added at the end of PANE (as HOW says) is not laid out.
// Called again, it takes the visible area afresh. Does nothing to a pane
// without the layout.
void HoldTail(QTextEdit* pane, TailHold how = TailHold::BelowView);

enum class TailRelease {
    InSteps,  // at once down to a screenful below the visible area, the rest in steps between events
    AtOnce,   // all of it now (a key or a selection may take the view anywhere)
};

// Ends the hold: what was held is laid out again from the top, as HOW says.
void ReleaseTail(QTextEdit* pane, TailRelease how = TailRelease::InSteps);

// The first position of PANE's document that is not laid out, or -1 when
// nothing is held.
int HeldFrom(const QTextEdit* pane);

// Whether PANE's document is laid out all through (nothing held, Qt's lazy
// layout finished).
bool LaidOutCompletely(const QTextEdit* pane);

} // namespace verbolo
