/*
 * Applies clicks to the Selection it refers to, with no widget involved. A label click sets the
 * option and both caption colours, then runs the radio button's handler, so both ways of choosing
 * end in the same code. Edit2 follows Edit1 while RadioButton4 is set and is picked separately
 * otherwise.
 */
#include "selection.h"

#include "text.h"

namespace tonalis {

void SelectionHandlers::RadioButton1Click() {
    if (s_.RadioButton1) {
        s_.Label8 = Colour::White;
        s_.Label10 = Colour::Yellow;
    }
}

// Only the colours depend on RadioButton1. The path is shortened on every run, also from
// Panel1Click, as long as Edit1 has two separators or more.
void SelectionHandlers::RadioButton2Click() {
    if (!s_.RadioButton1) {
        s_.Label10 = Colour::White;
        s_.Label8 = Colour::Yellow;
    }
    // A file path becomes its folder; a folder path its parent folder. A single separator
    // (a file directly in the root) is left alone.
    if (countSeparators(s_.Edit1, style_) >= 2)
        s_.Edit1 = folderPart(s_.Edit1, style_);
}

void SelectionHandlers::Label8Click() {
    s_.RadioButton1 = true;
    s_.Label8 = Colour::White;
    s_.Label10 = Colour::Yellow;
    RadioButton1Click();
}

void SelectionHandlers::Label10Click() {
    s_.RadioButton1 = false;
    s_.Label10 = Colour::White;
    s_.Label8 = Colour::Yellow;
    RadioButton2Click();
}

void SelectionHandlers::Panel1Click() {
    RadioButton2Click();
}

void SelectionHandlers::Label3Click() {
    setCheckBox3(!s_.CheckBox3);
}

void SelectionHandlers::CheckBox3Click() {
    if (s_.RadioButton1)
        setCheckBox3(false);
}

// The equality test ends the recursion. With RadioButton1 set, ticking stores true and runs
// CheckBox3Click, which calls back with false; that runs it once more, and the last call finds no
// change, so the tick ends up off.
void SelectionHandlers::setCheckBox3(bool ticked) {
    if (s_.CheckBox3 == ticked)
        return;
    s_.CheckBox3 = ticked;
    CheckBox3Click();
}

// A source without a separator is no usable path: both fields are emptied, even before
// RadioButton4 is looked at.
void SelectionHandlers::RadioButton4Click() {
    if (!hasSeparator(s_.Edit1)) {
        s_.Edit1.clear();
        s_.Edit2.clear();
        return;
    }
    if (!s_.RadioButton4)
        return;
    s_.Label12 = Colour::White;
    s_.Label13 = Colour::Yellow;
    // In single-file mode the source must contain ".mid"; a folder path left from the other mode
    // is cleared with its target.
    if (s_.RadioButton1) {
        if (!containsText(s_.Edit1, kMidiExtension)) {
            s_.Edit1.clear();
            s_.Edit2.clear();
            return;
        }
        if (auto folder = textBeforeLastSeparator(s_.Edit1, style_))
            s_.Edit2 = *folder;
    } else {
        s_.Edit2 = s_.Edit1;
    }
}

void SelectionHandlers::RadioButton3Click() {
    if (!s_.RadioButton1 && s_.CheckBox3) {
        dialogs_.messageBox(BoxKind::Warning, kOtherTargetRefused);
        return;
    }
    if (!s_.RadioButton4) {
        s_.Label13 = Colour::White;
        s_.Label12 = Colour::Yellow;
        s_.Edit2.clear();
    }
}

void SelectionHandlers::Label12Click() {
    s_.RadioButton4 = true;
    // Set here as well, because RadioButton4Click can return before it reaches the colours.
    s_.Label12 = Colour::White;
    s_.Label13 = Colour::Yellow;
    RadioButton4Click();
}

void SelectionHandlers::Label13Click() {
    s_.RadioButton4 = false;
    s_.Label13 = Colour::White;
    s_.Label12 = Colour::Yellow;
    RadioButton3Click();
}

void SelectionHandlers::Label15Click() {
    s_.CheckBox1 = !s_.CheckBox1;
}

void SelectionHandlers::SpeedButton1Click() {
    if (s_.RadioButton1) {
        const auto file = dialogs_.openFile(kMidiFilter, kMidiExtension);
        if (!file)
            return;
        s_.Edit1 = *file;
        if (s_.RadioButton4)
            s_.Edit2 = folderPart(*file, style_);
        return;
    }
    if (const auto folder = dialogs_.pickFolder())
        s_.Edit1 = *folder;
    // Also after a cancel: the target follows whatever the source field holds.
    if (s_.RadioButton4)
        s_.Edit2 = s_.Edit1;
}

void SelectionHandlers::SpeedButton2Click() {
    // With RadioButton4 set the target is derived from the source, so there is nothing to pick.
    if (s_.Edit1.empty() || s_.RadioButton4)
        return;
    if (const auto folder = dialogs_.pickFolder())
        s_.Edit2 = *folder;
}

} // namespace tonalis
