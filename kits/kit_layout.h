#pragma once
// Kit layouts: the note numbers of a drum kit with their names.
//
// A layout comes from
//   - a MIDNAM file (the XML of MIDI note names): the notes of its first note name list,
//     <NoteNameList Name="..."><Note Number="36" Name="Kick"/>...</NoteNameList>;
//   - a text list, one note per line: a number 0-127, a separator (blanks, a tab, "=", ",",
//     ":"), the name; blank lines and lines starting with "#" are skipped;
//   - the built-in General MIDI drum set "GM" (notes 35-81) and "GM2" (GM with the General
//     MIDI 2 additions 27-34 and 82-87).

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::kits {

struct KitNote {
    int number = 0;
    std::string name;
};

struct Layout {
    std::string name;           // "GM", "GM2", or the file name without its extension
    std::string description;    // one line: the list's title or where it came from
    std::vector<KitNote> notes; // ascending numbers, each number once

    // The note's name, or "" when the layout does not list it.
    std::string nameOf(int number) const;
    bool has(int number) const { return !nameOf(number).empty(); }
};

// A layout that cannot be read; what() tells where and why.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Layout readTextLayout(std::string_view text, const std::string& name);
Layout readMidnamLayout(std::string_view xml, const std::string& name);
// A MIDNAM file when the text's first character after blanks is "<", else a text list.
Layout readLayoutText(std::string_view text, const std::string& name);

// The built-in layouts, "GM" and "GM2"; their names are matched in any letter case.
std::vector<std::string> builtInLayoutNames();
bool isBuiltInLayout(std::string_view name);
Layout builtInLayout(std::string_view name); // GM unless the name is GM2

// A layout by the name a user gives: a built-in name, else a file, else a file in the
// working folder's "layouts" folder (the name as given, or with ".txt" or ".midnam" added).
// Throws LayoutError.
Layout loadLayout(const std::string& name, const std::filesystem::path& layoutsFolder);

// The files of a layouts folder, sorted by name; none when the folder does not exist.
std::vector<std::filesystem::path> layoutFiles(const std::filesystem::path& layoutsFolder);

} // namespace tonalis::kits
