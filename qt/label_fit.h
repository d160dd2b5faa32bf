#pragma once

class QWidget;

// The dialog's positions were drawn for MS Sans Serif 8 pt. Where fontconfig substitutes a
// wider face, the label texts would be cut off at their fixed widths: this condenses the
// form's font just enough for every label's text to fit. With the intended font it changes
// nothing.
void CondenseFontToFitLabels(QWidget* form);
