#pragma once
// The page-1 choice of source and target: the two option groups with their caption colours,
// the "Include sub-folders" and "Display all messages" ticks, and the two path fields.
//
// SelectionHandlers holds the handlers behind those controls as plain code over a Selection,
// so the window only reads its controls into a Selection, runs a handler and writes it back.
// The one event rule that reaches inside a handler lives here too: every change of the tick of
// CheckBox3 runs CheckBox3Click, also when a handler makes the change.

#include "dialogs.h"
#include "paths.h"

#include <string>

namespace tonalis {

enum class Colour { LightYellow, Yellow, White, Black };

struct Selection {
    std::string Edit1;             // source file or folder
    std::string Edit2;             // target folder
    bool RadioButton1 = true;      // single file; false: RadioButton2 (a folder mode)
    bool RadioButton4 = true;      // same folder as the source; false: RadioButton3 (other target)
    bool CheckBox3 = false;        // include sub-folders
    bool CheckBox1 = false;        // display all messages
    Colour Label8 = Colour::White; // "Single midi file"
    Colour Label10 = Colour::LightYellow; // "Source folder and all midi files within"
    Colour Label12 = Colour::White;       // "Same folder as source folder"
    Colour Label13 = Colour::Yellow;      // "Other target folder"

    bool operator==(const Selection&) const = default;
};

inline constexpr const char* kMidiFilter = "Midi files|*.mid";
inline constexpr const char* kMidiExtension = ".mid";
inline constexpr const char* kOtherTargetRefused =
    " Other target folder not available with multiple files  \r\r Select Same folder... ";

class SelectionHandlers {
public:
    SelectionHandlers(Selection& s, Dialogs& dialogs, PathStyle style = kNativeStyle)
        : s_(s), dialogs_(dialogs), style_(style) {}

    // Source options.
    void RadioButton1Click();
    void RadioButton2Click();
    void Label8Click();
    void Label10Click();
    void Panel1Click();
    void Label3Click();
    void CheckBox3Click();

    // Target options.
    void RadioButton4Click();
    void RadioButton3Click();
    void Label12Click();
    void Label13Click();

    // Verbose switch.
    void Label15Click();

    // Browsing.
    void SpeedButton1Click();
    void SpeedButton2Click();

    // Changes the tick of CheckBox3; a change runs CheckBox3Click.
    void setCheckBox3(bool ticked);

private:
    bool hasSeparator(const std::string& text) const { return countSeparators(text, style_) > 0; }

    Selection& s_;
    Dialogs& dialogs_;
    PathStyle style_;
};

} // namespace tonalis
