/*
 * Checks how pathsForFile turns the page's fields and one list entry into the input path, the
 * target folder and the paths of the new CSV and MIDI files. Each table row holds a page, an entry
 * and the full expected result, and one parameterised test compares them field by field. The paths
 * are plain strings and no file is touched, so the rows can use folders that do not exist. Rows
 * are written with forward slashes and pass through native before use, so the same table serves
 * Windows.
 */
#include "file_paths.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tonalis;

namespace {

struct PathCase {
    const char* name;
    PageOne page;
    // Empty for a single file, whose path is in Edit1. In folder mode it is a bare name to be
    // joined to Edit1, and with sub-folders it is already a full path.
    std::string entry;
    // The values in a row follow the order in which FilePaths declares its members, so a change of
    // that order would shift them.
    FilePaths expected;
};

// The three flags stand side by side in the rows: true, false, true means a single file, no
// sub-folders, same folder.
PageOne page(std::string edit1, std::string edit2, std::string edit3, bool single, bool subFolders,
             bool sameFolder) {
    PageOne p;
    p.Edit1 = std::move(edit1);
    p.Edit2 = std::move(edit2);
    p.Edit3 = std::move(edit3);
    p.RadioButton1 = single;
    p.CheckBox3 = subFolders;
    p.RadioButton4 = sameFolder;
    return p;
}

// The same-folder flag moves the target to the entry's own folder only together with sub-folders;
// the single-file rows set it too and still keep Edit2. SourceFileName is filled for a single file
// only. The new extension is .mid in small letters even for Song.MID. A target of / gives
// //Drums_x.csv, because the separator is added without a look at the folder's last character.
const PathCase kPathCases[] = {
    {"SingleFile",
     page("/m/in/Song.mid", "/m/out", "_converted_to_XXX", true, false, true),
     "",
     {"Song.mid", "Song", "/m/in/Song.mid", "/m/out", false, "/m/out/Song_converted_to_XXX.csv",
      "/m/out/Song_converted_to_XXX.mid"}},
    {"SingleFileKeepsEveryNameCharacter",
     page("/m/a b/\"$(x)`;&%.MID", "/m/t", "", true, false, true),
     "",
     {"\"$(x)`;&%.MID", "\"$(x)`;&%", "/m/a b/\"$(x)`;&%.MID", "/m/t", false, "/m/t/\"$(x)`;&%.csv",
      "/m/t/\"$(x)`;&%.mid"}},
    {"SingleFileWithoutFolder",
     page("Song.mid", "/t", "_x", true, false, true),
     "",
     {"Song.mid", "Song", "Song.mid", "/t", false, "/t/Song_x.csv", "/t/Song_x.mid"}},
    {"FolderEntryReachesTheConverterUnderItsOwnName",
     page("/m/in", "/m/out", "_x", false, false, false),
     "Song.MID",
     {"", "Song", "/m/in/Song.MID", "/m/out", false, "/m/out/Song_x.csv", "/m/out/Song_x.mid"}},
    {"SubFoldersSameFolderTargetsTheEntrysFolder",
     page("/m/in", "/m/in", "_x", false, true, true),
     "/m/in/deep/er/Drums.mid",
     {"", "Drums", "/m/in/deep/er/Drums.mid", "/m/in/deep/er", true, "/m/in/deep/er/Drums_x.csv",
      "/m/in/deep/er/Drums_x.mid"}},
    {"SubFoldersOtherTargetKeepsEdit2",
     page("/m/in", "/m/out", "_x", false, true, false),
     "/m/in/deep/Drums.mid",
     {"", "Drums", "/m/in/deep/Drums.mid", "/m/out", false, "/m/out/Drums_x.csv",
      "/m/out/Drums_x.mid"}},
    {"SubFoldersFileInTheRoot",
     page("/", "/", "_x", false, true, true),
     "/Drums.mid",
     {"", "Drums", "/Drums.mid", "/", true, "//Drums_x.csv", "//Drums_x.mid"}},
    // A name is bytes: one that is no UTF-8 keeps its whole base name.
    {"SingleFileNameNotUtf8",
     page("/m/Ren\xE9.mid", "/m", "_x", true, false, true),
     "",
     {"Ren\xE9.mid", "Ren\xE9", "/m/Ren\xE9.mid", "/m", false, "/m/Ren\xE9_x.csv",
      "/m/Ren\xE9_x.mid"}},
    {"FolderEntryNotUtf8",
     page("/m/in", "/m/out", "_x", false, false, false),
     "Ren\xE9.mid",
     {"", "Ren\xE9", "/m/in/Ren\xE9.mid", "/m/out", false, "/m/out/Ren\xE9_x.csv",
      "/m/out/Ren\xE9_x.mid"}},
    {"SubFolderEntryNotUtf8StaysInItsFolder",
     page("/m/in", "/m/in", "_x", false, true, true),
     "/m/in/drums/\xE9.mid",
     {"", "\xE9", "/m/in/drums/\xE9.mid", "/m/in/drums", true, "/m/in/drums/\xE9_x.csv",
      "/m/in/drums/\xE9_x.mid"}},
};

// Parameters print as their row names.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class Paths : public testing::TestWithParam<PathCase> {};

// The table is written with "/"; on Windows the same cases run with "\\".
std::string native(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// Works on its own copy, so the shared table stays as written. Edit3 and the two expected names
// are left out because they hold no separators.
PathCase native(PathCase c) {
    for (std::string* s : {&c.page.Edit1, &c.page.Edit2, &c.entry, &c.expected.inputPath,
                           &c.expected.targetFolder, &c.expected.CsvPath, &c.expected.midiPath})
        *s = native(*s);
    return c;
}

TEST_P(Paths, DerivedByMode) {
    const PathCase c = native(GetParam());
    const FilePaths p = pathsForFile(c.page, c.entry);
    EXPECT_EQ(p.SourceFileName, c.expected.SourceFileName);
    EXPECT_EQ(p.BaseName, c.expected.BaseName);
    EXPECT_EQ(p.inputPath, c.expected.inputPath);
    EXPECT_EQ(p.targetFolder, c.expected.targetFolder);
    EXPECT_EQ(p.targetFolderIsEntrys, c.expected.targetFolderIsEntrys);
    EXPECT_EQ(p.CsvPath, c.expected.CsvPath);
    EXPECT_EQ(p.midiPath, c.expected.midiPath);
}

INSTANTIATE_TEST_SUITE_P(FilePaths, Paths, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
