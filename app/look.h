#pragma once
// The window's colours and fonts. Font sizes are character heights in pixels; the text font is
// Tahoma where installed, else the default sans font; "Courier" is the default fixed font.

#include "selection.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace tonalis {

QColor toQColor(Colour c);

QFont textFont(int pixels);
QFont fixedFont(int pixels);

// A plain area: black background, text in the given colour.
void setColoursOnBlack(QWidget* w, Colour text = Colour::LightYellow);
// A field, list or memo: light-yellow text on black; its frame keeps the platform's colours.
void setFieldColours(QWidget* w);
// A radio button or check box: the platform's indicator; its caption text, which the label
// beside it replaces, in the background colour.
void setOptionColours(QWidget* w);
// Text colour of a button, whose face keeps the platform's colour; light-yellow text, which
// would not read on it, gets a dark face.
void setButtonTextColour(QWidget* w, Colour text);

} // namespace tonalis
