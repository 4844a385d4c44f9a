#include "paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tonalis;

namespace {

struct PathRow {
    const char* path;
    PathStyle style;
    std::string folder;                    // folderPart
    std::optional<std::string> beforeLast; // textBeforeLastSeparator
    std::string name;                      // fileNamePart
    std::size_t separators;                // countSeparators
};

constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

} // namespace

TEST(Paths, FolderAndNameParts) {
    const PathRow rows[] = {
        // A deeper file gives its folder; a file in a drive's root keeps the root's backslash
        // as folder part but only the drive and colon as text before the last backslash.
        {"C:\\Music\\Drums\\Song.mid", W, "C:\\Music\\Drums", "C:\\Music\\Drums", "Song.mid", 3},
        {"C:\\Song.mid", W, "C:\\", "C:", "Song.mid", 1},
        {"C:Song.mid", W, "C:", std::nullopt, "Song.mid", 0},
        {"C:\\", W, "C:\\", "C:", "", 1},
        {"C:\\Music\\", W, "C:\\Music", "C:\\Music", "", 2},
        {"C:\\Music\\\\Song.mid", W, "C:\\Music\\\\", "C:\\Music\\", "Song.mid", 3},
        {"\\Song.mid", W, "\\", std::nullopt, "Song.mid", 1},
        {"\\\\server\\share\\Song.mid", W, "\\\\server\\share", "\\\\server\\share", "Song.mid", 4},
        {"Song.mid", W, "", std::nullopt, "Song.mid", 0},
        {"", W, "", std::nullopt, "", 0},
        {"/home/u/Song.mid", W, "", std::nullopt, "/home/u/Song.mid", 0},
        // The same rules with "/" and no drive colon.
        {"/home/u/Song.mid", P, "/home/u", "/home/u", "Song.mid", 3},
        {"/Song.mid", P, "/", std::nullopt, "Song.mid", 1},
        {"/", P, "/", std::nullopt, "", 1},
        {"/home/u/", P, "/home/u", "/home/u", "", 3},
        {"//Song.mid", P, "//", "/", "Song.mid", 2},
        {"music/Song.mid", P, "music", "music", "Song.mid", 1},
        {"a:b.mid", P, "", std::nullopt, "a:b.mid", 0},
        {"C:\\Music\\Song.mid", P, "", std::nullopt, "C:\\Music\\Song.mid", 0},
        {"Song.mid", P, "", std::nullopt, "Song.mid", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.path) + (row.style == W ? " (Windows)" : " (POSIX)"));
        EXPECT_EQ(folderPart(row.path, row.style), row.folder);
        EXPECT_EQ(textBeforeLastSeparator(row.path, row.style), row.beforeLast);
        EXPECT_EQ(fileNamePart(row.path, row.style), row.name);
        EXPECT_EQ(countSeparators(row.path, row.style), row.separators);
    }
}

TEST(Paths, JoinAndDrop) {
    EXPECT_EQ(joinPath("C:\\Tonalis", "run.bat", W), "C:\\Tonalis\\run.bat");
    EXPECT_EQ(joinPath("C:\\", "run.bat", W), "C:\\\\run.bat"); // plain concatenation
    EXPECT_EQ(joinPath("/home/u", "run.bat", P), "/home/u/run.bat");
    EXPECT_EQ(joinPath("", "x", P), "/x");
    EXPECT_EQ(separator(W), '\\');
    EXPECT_EQ(separator(P), '/');
    EXPECT_EQ(dropLastChars("Song.mid", 4), "Song");
    EXPECT_EQ(dropLastChars("Grüße.MID", 4), "Grüße");
    EXPECT_EQ(dropLastChars(".mid", 4), "");
    EXPECT_EQ(dropLastChars("ab", 4), "");
}

TEST(Paths, MidiNamesAndBaseNames) {
    const struct {
        std::string name;
        bool midi;
        std::string base;
    } rows[] = {
        {"Song.mid", true, "Song"},
        {"Song.MiD", true, "Song"},
        {".mid", true, ""},
        {"a.midi", false, "a."},
        {"mid", false, ""},
        {"Song.mid.txt", false, "Song.mid"},
        {"Ren\xE9.MID", true, "Ren\xE9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isMidiName(row.name), row.midi);
        EXPECT_EQ(baseName(row.name), row.base);
    }
}

// The command line's rule: ".mid", ".midi" and ".kar" files, whose new file keeps the extension
// in lower case.
TEST(Paths, StandardMidiNamesAndTheirNewNames) {
    const struct {
        std::string name;
        bool midi;
        std::string newName; // with the suffix "_x"
    } rows[] = {
        {"Song.mid", true, "Song_x.mid"},
        {"Song.MID", true, "Song_x.mid"},
        {"Song.midi", true, "Song_x.midi"},
        {"Song.MiDi", true, "Song_x.midi"},
        {"Song.kar", true, "Song_x.kar"},
        {"Song.KAR", true, "Song_x.kar"},
        {".midi", true, "_x.midi"},
        {"Song.mid.txt", false, "Song.mid.txt"},
        {"Song.mi", false, "Song.mi"},
        {"Song.karaoke", false, "Song.karaoke"},
        {"Gr\xC3\xBC\xC3\x9F.Kar", true, "Gr\xC3\xBC\xC3\x9F_x.kar"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isStandardMidiName(row.name), row.midi);
        EXPECT_EQ(newStandardMidiName(row.name, "_x"), row.newName);
    }
    EXPECT_TRUE(isAppleDoubleName("._Song.mid"));
    EXPECT_TRUE(isAppleDoubleName("._"));
    EXPECT_FALSE(isAppleDoubleName(".Song.mid"));
    EXPECT_FALSE(isAppleDoubleName("_.Song.mid"));
}

TEST(Paths, DropLastCharsTakesAnyBytes) {
    // A file name is bytes: a byte that starts no well-formed UTF-8 character is one character,
    // and never takes the ASCII bytes after it along.
    const struct {
        std::string text;
        std::size_t n;
        std::string kept;
    } rows[] = {
        {"Ren\xE9.mid", 4, "Ren\xE9"},                     // Latin-1 e acute, a stray lead byte
        {"\xE9.mid", 4, "\xE9"},                           // the whole base name is that byte
        {"a\xF0\x9F.mid", 4, "a\xF0\x9F"},                 // a cut-short four-byte character
        {"x\x80\x80\x80\x80.mid", 4, "x\x80\x80\x80\x80"}, // continuation bytes alone
        {"Ren\xE9", 1, "Ren"},
        {"ab\xC3\xA9\xA9", 1, "ab\xC3\xA9"}, // one stray byte after a character
        {"ab\xC3\xA9\xA9", 2, "ab"},
        {"\xF0\x9F\x8E\xB5.mid", 5, ""}, // a four-byte character is one character
        {"/m/drums/\xE9.mid", 4, "/m/drums/\xE9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(dropLastChars(row.text, row.n), row.kept);
    }
}
