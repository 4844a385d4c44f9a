#pragma once
// The page-1 controls a transposition run reads, and the source modes they select.

#include <string>

namespace tonalis {

struct PageOne { // the page-1 controls the run reads
    std::string Edit1, Edit2, Edit3 = "_converted_to_XXX", ComboBox1;
    bool RadioButton1 = true; // single-file mode; false = RadioButton2 (folder modes)
    bool CheckBox3 = false;   // include sub-folders
    bool RadioButton4 = true; // same folder as source; false = RadioButton3 (other target)
};

enum class SourceMode { SingleFile, Folder, FolderWithSubFolders };

inline SourceMode sourceMode(const PageOne& page) {
    if (page.RadioButton1)
        return SourceMode::SingleFile;
    return page.CheckBox3 ? SourceMode::FolderWithSubFolders : SourceMode::Folder;
}

} // namespace tonalis
