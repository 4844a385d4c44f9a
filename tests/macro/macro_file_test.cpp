/*
 * Follows a macro file from the text a user types to the bytes on disk: escaping for XML
 * attributes, the opening lines, the folder and name the save dialog starts with, and the save
 * itself. The path helpers take a PathStyle, so the Windows and Posix rules can both be tested on
 * one machine. The save tests work in a temporary folder and compare the list of its entries, so a
 * leftover file fails them as well.
 */
#include "macro_file.h"

#include "../support/temp_dir.h"
#include "errors.h"
#include "files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace tonalis;

// Typed text is not taken as already escaped, so the ampersand of a typed entity is escaped again.
// Broken UTF-8 is dropped without taking good neighbours along: the bracket after the lone lead
// byte C3 survives. 7F stays because XML 1.0 allows it, unlike 01 or 1F.
TEST(MacroFile, AttributeValuesAreEscaped) {
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {
        {"My Macro", "My Macro"},
        {"", ""},
        {R"(Kick & Snare "A")", "Kick &amp; Snare &quot;A&quot;"},
        {"<b>", "&lt;b&gt;"},
        {"&amp;", "&amp;amp;"},
        {"Größe 'x'", "Größe 'x'"},
        // Tab, line feed and carriage return survive as references; other control characters,
        // what XML forbids beyond them and bytes that are not UTF-8 are left out.
        {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"\x01Kick\x08\x0B\x0C\x1F\x7F", "Kick\x7F"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},           // U+FFFE, U+FFFF
        {"\xFF\xC3(\x80\xED\xA0\x80\xC0\xAF ok", "( ok"}, // not UTF-8, surrogate, overlong
        {"\xF0\x9F\x8E\xB5 \xEF\xBF\xBD", "\xF0\x9F\x8E\xB5 \xEF\xBF\xBD"}, // kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeAttribute(c.typed), c.written) << c.typed;
}

TEST(MacroFile, FirstTwoLines) {
    EXPECT_EQ(xmlDeclaration(), R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ(
        macroOpening("My Macro", "My Transponder", "Converts from XXX to ZZZ"),
        R"(<Macro title="My Macro" group="My Transponder" description="Converts from XXX to ZZZ">)");
    // An empty group keeps its attribute; just the value is empty.
    EXPECT_EQ(macroOpening("T", "", "D"), R"(<Macro title="T" group="" description="D">)");
    EXPECT_EQ(
        macroOpening(R"(Kick & Snare "A")", "<Drums>", "a > b"),
        R"(<Macro title="Kick &amp; Snare &quot;A&quot;" group="&lt;Drums&gt;" description="a &gt; b">)");
}

TEST(MacroFile, MacroFolderForBothStyles) {
    EXPECT_EQ(homeVariable(PathStyle::Windows), "HOMEPATH");
    EXPECT_EQ(homeVariable(PathStyle::Posix), "HOME");
    // HOMEPATH carries no drive, so the Windows form puts C: in front. An empty home is accepted
    // and gives a path that starts at the root.
    EXPECT_EQ(macroFolder("\\Users\\anna", PathStyle::Windows),
              "C:\\Users\\anna\\Documents\\Studio One\\Macros");
    EXPECT_EQ(macroFolder("", PathStyle::Windows), "C:\\Documents\\Studio One\\Macros");
    EXPECT_EQ(macroFolder("/home/anna", PathStyle::Posix),
              "/home/anna/Documents/Studio One/Macros");
    EXPECT_EQ(macroFolder("", PathStyle::Posix), "/Documents/Studio One/Macros");
}

TEST(MacroFile, TheSaveDialogOpensInTheFirstFolderThatExists) {
    const std::string macros = "/home/anna/Documents/Studio One/Macros";
    struct Case {
        // The folders that exist in this case. The expected Posix answer is the first of Macros,
        // Documents and home found among them, and Macros again when there is none.
        std::set<std::string> folders;
        std::string posix;
    } cases[] = {
        {{macros, "/home/anna/Documents", "/home/anna"}, macros},
        {{"/home/anna/Documents", "/home/anna"}, "/home/anna/Documents"},
        {{"/home/anna"}, "/home/anna"},
        {{}, macros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posix);
        std::vector<std::string> asked;
        // Answers in place of the file system, so the result does not depend on the machine. It
        // also notes the paths it is asked for, which the Windows half needs to show that no
        // lookup took place.
        const auto isFolder = [&](const std::string& path) {
            asked.push_back(path);
            return c.folders.count(path) > 0;
        };
        EXPECT_EQ(macroSaveFolder("/home/anna", isFolder, PathStyle::Posix), c.posix);
        // Windows keeps the DAW's folder whatever exists, without looking.
        asked.clear();
        EXPECT_EQ(macroSaveFolder("\\Users\\anna", isFolder, PathStyle::Windows),
                  "C:\\Users\\anna\\Documents\\Studio One\\Macros");
        EXPECT_TRUE(asked.empty());
    }
}

// Each forbidden character becomes one underscore, so the length stays the same. Posix forbids
// only the slash here, Windows also the backslash, the double quote, the tab and the signs : * ? <
// > and |. The titles . and .. are changed on both, as these names mean a folder itself and its
// parent, while ...x is an ordinary name.
TEST(MacroFile, TheTitleBecomesAFileNameOfThePlatform) {
    struct Case {
        const char *title, *posix, *windows;
    } cases[] = {
        {"My Macro", "My Macro", "My Macro"},
        {" Rock & Roll ", " Rock & Roll ", " Rock & Roll "},
        {".Kick", ".Kick", ".Kick"},
        {"Käse", "Käse", "Käse"},
        {"Kick \"A\"", "Kick \"A\"", "Kick _A_"},
        {"AC/DC", "AC_DC", "AC_DC"},
        {"a\\b:c*d?e<f>g|h", "a\\b:c*d?e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there", "tab\there", "tab_here"},
        {".", "_", "_"},
        {"..", "__", "__"},
        {"...x", "...x", "...x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(macroFileName(c.title, PathStyle::Posix), c.posix) << c.title;
        EXPECT_EQ(macroFileName(c.title, PathStyle::Windows), c.windows) << c.title;
    }
}

// A path gives only its last part, and the extension is added when the name has none. Drums gets
// it, while the .2 of v1.2 counts as an extension and nothing is added. An empty name leaves the
// extension alone.
TEST(MacroFile, ProposedNameCarriesTheExtension) {
    EXPECT_EQ(proposedMacroName("My Macro", PathStyle::Posix), "My Macro.studioonemacro");
    EXPECT_EQ(proposedMacroName("/home/a/Drums.studioonemacro", PathStyle::Posix),
              "Drums.studioonemacro");
    EXPECT_EQ(proposedMacroName("C:\\Macros\\Drums", PathStyle::Windows), "Drums.studioonemacro");
    EXPECT_EQ(proposedMacroName("v1.2", PathStyle::Posix), "v1.2");
    EXPECT_EQ(proposedMacroName("", PathStyle::Posix), ".studioonemacro");
}

namespace {
// The second line shows the encoding: Ä has to reach the file as the two bytes C3 84.
LineBuffer twoLines() {
    LineBuffer macro;
    macro.add("<a>");
    macro.add("\tÄ</a>");
    return macro;
}
} // namespace

TEST(MacroFile, SaveWritesUtf8WithoutMarkAndCrLfAfterEveryLine) {
    tonalis::testing_support::TempDir dir;
    // A buffer that last loaded a UTF-16 file with a mark and an open last line still saves
    // as a macro file.
    writeFile(dir / "in.txt", std::string("\xFF\xFE"
                                          "a\0",
                                          4));
    // The literal above is split after \xFE because the a would otherwise be read as a further
    // digit of the hexadecimal escape. The length 4 is given because a string built from the
    // literal alone would stop at its zero byte.
    LineBuffer macro;
    macro.load(dir / "in.txt");
    macro.clear();
    macro.add("<a>");
    macro.add("\tÄ</a>");

    saveMacroFile(dir / "m.studioonemacro", macro);
    // CR LF closes the last line too, and neither the FF FE mark nor the two-byte characters of
    // the loaded file may come back.
    EXPECT_EQ(readFile(dir / "m.studioonemacro"), "<a>\r\n\t\xC3\x84</a>\r\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.txt", "m.studioonemacro"}));
}

TEST(MacroFile, SaveReplacesAnExistingFile) {
    tonalis::testing_support::TempDir dir;
    // The old content is far longer than the new, so an overwrite that did not cut it off would
    // leave a tail of x.
    writeFile(dir / "m.studioonemacro", std::string(1000, 'x'));
    saveMacroFile(dir / "m.studioonemacro", twoLines());
    EXPECT_EQ(readFile(dir / "m.studioonemacro"), "<a>\r\n\t\xC3\x84</a>\r\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"m.studioonemacro"}));
}

TEST(MacroFile, FailedSaveThrowsAndLeavesNothingBehind) {
    tonalis::testing_support::TempDir dir;
    // The folder missing is not created on the way, as the empty listing below shows.
    EXPECT_THROW(saveMacroFile(dir / "missing/m.studioonemacro", twoLines()), FileError);
    EXPECT_TRUE(dir.entries().empty());

    // The bytes are written, but they cannot take the place of a folder.
    std::filesystem::create_directory(dir.path() / "taken");
    writeFile(dir / "taken/keep.txt", "keep");
    try {
        saveMacroFile(dir / "taken", twoLines());
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        // The error has to name the target the caller asked for, not some other path used during
        // the save.
        EXPECT_EQ(e.path(), dir / "taken");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"taken"}));
    EXPECT_EQ(readFile(dir / "taken/keep.txt"), "keep");
}
