// Kit layouts, the drum vocabulary, maps by name, intermediate pitches and the map picture.

#include "drum_vocabulary.h"
#include "intermediates.h"
#include "kit_commands.h"
#include "kit_layout.h"
#include "kit_match.h"
#include "line_buffer.h"
#include "log.h"
#include "map_picture.h"
#include "map_writer.h"
#include "note_rules.h"
#include "text.h"
#include "trans_file.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace tonalis;
using namespace tonalis::kits;
using tonalis::cli::mapProblems;

namespace {

// Goes through the text reader, so 36 and "Kick" become the line "36 Kick". The sound's name also
// serves as the layout's name.
Layout oneNote(int number, const std::string& name) {
    return readTextLayout(std::to_string(number) + " " + name + "\n", name);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The core lines of a file's lines after the window's validation (empty when invalid).
std::vector<std::string> coreOf(const std::vector<std::string>& fileLines) {
    LineBuffer buffer;
    for (const std::string& line : fileLines)
        buffer.add(line);
    LineBuffer logLines;
    RunLog log(logLines);
    // Validation rewrites the buffer in place, so its lines may be taken only after the call has
    // returned 1. In the result the header, the footer and the names are gone.
    return ValidateMidiTrans(buffer, log) == 1 ? buffer.lines() : std::vector<std::string>{};
}

// Keyed by source for comparison with a literal map; should a source occur twice, the later entry
// wins.
std::map<int, int> targetsOf(const KitMap& map) {
    std::map<int, int> out;
    for (const MapEntry& e : map.entries)
        out[e.source] = e.target;
    return out;
}

// With one kick but two plain snares, this kit makes General MIDI's two kicks share 24, while its
// two snares go to 26 and 28.
const char* const kAltKit = "# Alt Kit\n"
                            "12 = Ride 1 Bow\n13 = Ride Bell\n14 = Ride 2\n15 = Splash\n"
                            "16 = Floor Tom 2\n17 = Floor Tom 1\n18 = Tom 4\n19 = Tom 3\n"
                            "20 = Tom 2\n21 = Tom 1\n22 = Crash 1\n23 = Crash 2\n24 = Kick\n"
                            "25 = X-Stick\n26 = Snare\n27 = Clap\n28 = Snare 2\n"
                            "29 = Snare Rimshot\n30 = HH Closed\n31 = HH Half Open\n"
                            "32 = HH Pedal\n33 = HH Tip\n34 = HH Open\n";

// GM numbers reused for other sounds, so that maps between the two chain and swap.
const char* const kShuffled = "35, Snare\n36, Kick\n37, Tom 1\n38, BD 2\n40, Rimshot\n"
                              "41, Cross Stick\n42, Hat Open\n44, Hat Closed\n46, Hat Foot\n"
                              "47, Tom 2\n48, Floor Tom\n49, Ride\n50, Ride Cup\n51, Crash\n"
                              "52, Crash 2\n53, China\n54, Splash\n55, Cowbell\n56, Tamb\n"
                              "57, Clap\n";

} // namespace

// Words people use for one sound match each other, whichever layout they stand in.
TEST(Vocabulary, NamePairsMatchBothWays) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"BD", "Kick"},
        {"Bass Drum", "Kick Drum"},
        {"SD", "Snare"},
        {"Acoustic Snare", "Snare Center"},
        {"Side Stick", "Cross Stick"},
        {"X-Stick", "sidestick"},
        {"Rim Shot", "Snare Rimshot"},
        {"Snare Flam", "SD flam"},
        {"Closed Hi-Hat", "HH Closed"},
        {"Hat", "Hihat closed"},
        {"Open Hi-Hat", "hh open"},
        {"Pedal Hi-Hat", "HH Foot"},
        {"Hi-Hat Half Open", "HH 1/2 Open"},
        {"HH Tip", "Hi Hat Tip"},
        {"Hihat Splash", "HH foot splash"},
        {"High Tom", "Tom 1"},
        {"Low Floor Tom", "FT 2 low"},
        {"Crash Cymbal 2", "Crash2"},
        {"Ride Cymbal 1", "Ride Bow"},
        {"Ride Bell", "Ride Cup"},
        {"Ride Edge", "Ride Crash"},
        {"Chinese Cymbal", "China"},
        {"Splash Cymbal", "Splash"},
        {"Stack", "Cymbal Stack"},
        {"Cowbell", "Cow Bell"},
        {"Tambourine", "Tamb"},
        {"Hand Clap", "Claps"},
        {"Mute Hi Conga", "Conga High Muted"},
        {"Low Wood Block", "Woodblock Lo"},
        {"Open Triangle", "Triangle open"},
    };
    for (const auto& [a, b] : pairs) {
        // Source and target play different parts in the matching, so each pair is tried in both
        // directions.
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            // The two numbers differ on purpose: a target of 40 can only come from matching the
            // names, not from passing the source number through.
            const KitMap map = matchLayouts(oneNote(36, from), oneNote(40, to));
            ASSERT_EQ(map.entries.size(), 1u) << from << " -> " << to;
            EXPECT_EQ(map.entries[0].target, 40) << from << " -> " << to;
            // Nearest would mean a substitute articulation; these words have to be read as the
            // very same sound.
            EXPECT_EQ(map.entries[0].kind, MatchKind::Same) << from << " -> " << to;
        }
    }
    // Different instruments never match, not even as the nearest articulation.
    const std::vector<std::pair<std::string, std::string>> apart = {
        {"Kick", "Snare"},     {"Ride Bell", "Cowbell"}, {"Crash", "China"},
        {"Tom 1", "Kick"},     {"Splash", "Hat Splash"}, {"Side Stick", "Sticks"},
        {"Hand Clap", "Slap"}, {"Ride", "Crash"},        {"Mystery Sound", "Mystery Drum"}};
    for (const auto& [a, b] : apart) {
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            const KitMap map = matchLayouts(oneNote(36, from), oneNote(40, to));
            EXPECT_TRUE(map.entries.empty()) << from << " -> " << to;
            // A source without a partner must be reported as unmatched, not silently dropped.
            ASSERT_EQ(map.unmatched.size(), 1u);
        }
    }
}

TEST(Vocabulary, EveryGeneralMidiNameIsKnown) {
    for (const KitNote& n : builtInLayout("GM2").notes)
        EXPECT_TRUE(identifyDrum(n.name)) << n.number << " " << n.name;
    // General MIDI covers 35-81, which is 47 notes, and GM2 covers 27-87, which is 61. The
    // lower-case "gm" also shows that the lookup ignores case.
    EXPECT_EQ(builtInLayout("gm").notes.size(), 47u);
    EXPECT_EQ(builtInLayout("GM2").notes.size(), 61u);
    EXPECT_EQ(builtInLayout("GM2").nameOf(27), "High Q");
    EXPECT_EQ(builtInLayout("GM2").nameOf(87), "Open Surdo");
}

TEST(KitMatch, GeneralMidiOntoItselfIsTheIdentity) {
    for (const char* name : {"GM", "GM2"}) {
        const Layout gm = builtInLayout(name);
        // General MIDI has several kicks, snares and toms, so this also checks that close
        // relatives do not take each other's targets.
        const KitMap map = matchLayouts(gm, gm);
        EXPECT_TRUE(map.unmatched.empty());
        ASSERT_EQ(map.entries.size(), gm.notes.size());
        for (const MapEntry& e : map.entries) {
            EXPECT_EQ(e.source, e.target) << e.sourceName;
            EXPECT_EQ(e.kind, MatchKind::Same);
        }
    }
}

// Through another kit and back, each note matched one to one comes home; the names of the
// layouts differ from General MIDI's, so the vocabulary does the matching.
TEST(KitMatch, ThereAndBackGivesEveryMatchedNoteItsOwnNote) {
    // The way back is computed as a separate matching, not by inverting the first one.
    const Layout gm = builtInLayout("GM");
    for (const char* text : {kAltKit, kShuffled}) {
        const Layout other = readTextLayout(text, "other");
        const KitMap there = matchLayouts(gm, other);
        const std::map<int, int> back = targetsOf(matchLayouts(other, gm));
        std::size_t same = 0;
        for (const MapEntry& e : there.entries) {
            // Substitutes cannot be expected to return, since several sources may share one
            // target. With the Alt Kit, 36 goes to 24 and back to 36, while 35 reaches 24 only as
            // the nearest sound and is skipped.
            if (e.kind != MatchKind::Same)
                continue;
            ++same;
            ASSERT_TRUE(back.count(e.target)) << e.sourceName;
            EXPECT_EQ(back.at(e.target), e.source) << e.sourceName << " -> " << e.targetName;
        }
        // A lower bound, because a matching that found few or no exact partners would otherwise
        // pass the loop almost unchecked.
        EXPECT_GE(same, 17u);
    }
    // The Alt Kit is the layout of the shipped map GM_to_AltKit.txt: the same targets.
    const std::map<int, int> alt = targetsOf(matchLayouts(gm, readTextLayout(kAltKit, "alt")));
    // These are 21 of the 47 General MIDI notes; the comparison also fails if any further note
    // finds a target, such as the Chinese Cymbal, for which the Alt Kit has nothing.
    const std::map<int, int> shipped = {{35, 24}, {36, 24}, {37, 25}, {38, 26}, {39, 27}, {40, 28},
                                        {42, 30}, {44, 32}, {46, 34}, {41, 16}, {43, 17}, {45, 18},
                                        {47, 19}, {48, 20}, {50, 21}, {49, 22}, {57, 23}, {51, 12},
                                        {53, 13}, {59, 14}, {55, 15}};
    EXPECT_EQ(alt, shipped);
}

TEST(KitMatch, FallsBackToTheNearestOfTheSameInstrument) {
    struct Case {
        std::string sources; // the last one is looked at
        std::string targets;
        int expected; // 0: left out
    };
    // Earlier sources in a case take up the exact targets first. Crash 1 and Crash 2 claim 10 and
    // 11, so Crash 3 has no exact partner left and falls back to 11, never to the china on 12.
    const std::vector<Case> cases = {
        {"1 HH Open 1\n2 HH Open 2\n", "10 HH Closed\n11 HH Open\n", 11}, // an open variant
        {"1 Crash 1\n2 Crash 2\n3 Crash 3\n", "10 Crash 1\n11 Crash 2\n12 China\n", 11},
        {"1 HH Half Open\n", "10 HH Closed\n11 HH Open\n", 11},
        {"1 HH Tip\n", "10 HH Closed\n11 HH Open\n", 10},
        {"1 HH Pedal\n", "10 HH Closed\n11 HH Open\n", 10},
        {"1 Ride Bell\n", "10 Ride\n11 Crash\n", 10},
        {"1 Snare Rimshot\n", "10 Snare\n", 10},
        {"1 Side Stick\n", "10 Snare\n11 Rim Click\n", 11},
        {"1 Side Stick\n", "10 Snare\n", 0}, // a side stick is no snare hit
        {"1 Tom 1\n2 Tom 2\n3 Tom 3\n4 Tom 4\n", "10 Tom 1\n11 Tom 2\n12 Tom 3\n", 12},
        {"1 China\n", "10 Crash\n", 0},
    };
    for (const Case& c : cases) {
        const Layout from = readTextLayout(c.sources, "s");
        const KitMap map = matchLayouts(from, readTextLayout(c.targets, "t"));
        // The sources are listed in ascending order, so the last note is the one under test
        // whether or not the reader sorts them.
        const int source = from.notes.back().number;
        const auto entry = std::find_if(map.entries.begin(), map.entries.end(),
                                        [&](const MapEntry& e) { return e.source == source; });
        // Zero can mark "left out" because no case uses note 0 as a target.
        if (c.expected == 0) {
            EXPECT_EQ(entry, map.entries.end()) << c.sources;
            continue;
        }
        ASSERT_NE(entry, map.entries.end()) << c.sources;
        EXPECT_EQ(entry->target, c.expected) << c.sources;
        EXPECT_EQ(entry->kind, MatchKind::Nearest) << c.sources;
    }
    // Six toms onto four: from high to low, the two lowest onto the lowest.
    const KitMap toms = matchLayouts(
        builtInLayout("GM"), readTextLayout("1 Tom 1\n2 Tom 2\n3 Tom 3\n4 Floor Tom\n", "t"));
    // 50, 48 and 47 each get a tom of their own; 45, 43 and 41 share target 4.
    const std::map<int, int> expected = {{50, 1}, {48, 2}, {47, 3}, {45, 4}, {43, 4}, {41, 4}};
    EXPECT_EQ(targetsOf(toms), expected);
}

TEST(Layouts, AMidnamFileAndATextListReadToTheSameLayout) {
    // Covers a note inside a group, single-quoted attributes, an escaped ampersand and note 0. The
    // second list must be ignored, since only the first one makes the layout.
    const std::string midnam = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE MIDINameDocument PUBLIC "-//MMA//DTD MIDINameDocument 1.0//EN" "http://www.midi.org/dtds/MIDINameDocument10.dtd">
<MIDINameDocument>
  <Author>Someone</Author>
  <MasterDeviceNames>
    <Manufacturer>Nobody</Manufacturer>
    <Model>Kit</Model>
  </MasterDeviceNames>
  <!-- the drums -->
  <NoteNameList Name="Studio Kit">
    <NoteGroup Name="Kicks">
      <Note Number="36" Name="Kick"/>
    </NoteGroup>
    <Note Number="38" Name="Snare &amp; Rim"/>
    <Note Number='42' Name='HH Closed'/>
    <Note Number="0" Name="Low FX"/>
  </NoteNameList>
  <NoteNameList Name="Other">
    <Note Number="1" Name="Not this one"/>
  </NoteNameList>
</MIDINameDocument>
)";
    // Equivalent content in awkward form: a byte order mark, CRLF ends, an empty line, leading
    // blanks, and a space, tab, equals sign or colon as the separator.
    const std::string text = "\xEF\xBB\xBF# Studio Kit\r\n\r\n36 Kick\r\n38\tSnare & Rim\r\n"
                             "  42=HH Closed\r\n0: Low FX\r\n";
    // Adds commas with and without blanks around them, and a quoted name whose quotes must not
    // become part of it.
    const std::string other = "36,Kick\n38 ,  Snare & Rim\n42 : HH Closed\n0 = \"Low FX\"\n";
    const Layout a = readLayoutText(midnam, "a");
    // The description comes from the list's Name attribute, not from the "a" passed in.
    EXPECT_EQ(a.description, "Studio Kit");
    for (const std::string& list : {text, other}) {
        const Layout b = readLayoutText(list, "b");
        // Fatal on a mismatch, because the loop indexes both lists with one counter.
        ASSERT_EQ(a.notes.size(), b.notes.size());
        for (std::size_t i = 0; i < a.notes.size(); ++i) {
            EXPECT_EQ(a.notes[i].number, b.notes[i].number);
            EXPECT_EQ(a.notes[i].name, b.notes[i].name);
        }
    }
    EXPECT_EQ(a.nameOf(38), "Snare & Rim");
}

TEST(Layouts, FaultsAreNamedWithTheirPlace) {
    // Each message begins with the name given to the reader, and lines count from 1. In the XML
    // case byte 46 is the 14 characters of the list tag, the 30 of the note tag and the 2 that
    // open the closing tag. The wording in those parentheses is the XML parser's own, so it can
    // change with that library.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"36 Kick\n36 Snare\n", "k: line 2: note 36 is listed twice"},
        {"36 Kick\n128 Snare\n", "k: line 2: note 128 is not a MIDI note (0-127)"},
        {"Kick 36\n", "k: line 1: \"Kick 36\" does not start with a note number"},
        {"36Kick\n", "k: line 1: no separator after the note number"},
        {"36\n", "k: line 1: note 36 has no name"},
        {"# nothing\n", "k: no notes"},
        {"<NoteNameList><Note Number=\"36\" Name=\"Kick\"></NoteNameList>",
         "k: not valid XML (Start-end tags mismatch at byte 46)"},
        {"<MIDINameDocument/>", "k: no NoteNameList with Note elements"},
        {"<NoteNameList><Note Number=\"x\" Name=\"Kick\"/></NoteNameList>",
         "k: a Note element without a Number of 0-127 (\"x\")"},
    };
    for (const auto& [text, message] : cases) {
        try {
            readLayoutText(text, "k");
            // Reached only when the faulty text was accepted. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "read: " << text;
        } catch (const LayoutError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(MapWriter, NamesAfterColumnThirteenAndTheNotesLeftOut) {
    const Layout gm = builtInLayout("GM");
    const Layout alt = readTextLayout(kAltKit, "AltKit");
    const MapFile file = writeMapFile(matchLayouts(gm, alt), gm, alt);
    ASSERT_TRUE(file.error.empty());
    // The digits are a ruler for the 13 columns that carry data; two blanks follow, so names start
    // in column 16.
    EXPECT_EQ(file.lines[0], "1234567890123  GM -> AltKit");
    // The source starts in column 1 and the target in column 6, while the flag in columns 11-13 is
    // blank here. Only a substitute match gets the "(nearest)" note, as the next line's exact
    // match shows.
    EXPECT_EQ(file.lines[1], "35   24        Acoustic Bass Drum -> Kick (nearest)");
    EXPECT_EQ(namesOfLine(file.lines[2]),
              (std::pair<std::string, std::string>("Bass Drum 1", "Kick")));
    const std::string text = joined(file.lines);
    EXPECT_NE(text.find("\nEND\n"), std::string::npos);
    // Notes without a partner are listed after END, where the window does not read them as
    // mappings, each with its reason.
    EXPECT_NE(text.find("  52 Chinese Cymbal: AltKit has no china\n"), std::string::npos);
    EXPECT_TRUE(mapProblems(file.lines).empty());
    // The window reads exactly the notes matched.
    const std::vector<std::string> core = coreOf(file.lines);
    EXPECT_EQ(core.size(), 21u);
    // Validation cuts the line to its 13 data columns, trailing blanks included.
    EXPECT_EQ(core[0], "35   24      ");
}

// Maps between random kits, with numbers that overlap so that lines chain and swap: every
// map written passes the window's validation, and its macro does what it says.
TEST(MapWriter, EveryMapOfRandomKitsIsValidAndItsMacroHasNoWarning) {
    // A fixed seed makes the rounds repeatable, so a failing map can be produced again with the
    // same build.
    std::mt19937 random(20261218);
    const Layout gm2 = builtInLayout("GM2");
    const auto randomKit = [&](const std::string& name) {
        std::vector<int> numbers(71); // 20-90 in both kits: many shared numbers
        std::iota(numbers.begin(), numbers.end(), 20);
        std::shuffle(numbers.begin(), numbers.end(), random);
        std::vector<KitNote> names = gm2.notes;
        std::shuffle(names.begin(), names.end(), random);
        // Gives 5 to 44 notes, which must stay within the 71 numbers and the 61 GM2 names indexed
        // below. Both lists are shuffled without repeats, so a kit never lists a number twice.
        const std::size_t size = 5 + random() % 40;
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += std::to_string(numbers[i]) + " " + names[i].name + "\n";
        return readTextLayout(text, name);
    };
    std::size_t vias = 0;
    for (int round = 0; round < 300; ++round) {
        // In 100 of the 300 rounds the source is the complete GM2 kit, which brings in every known
        // name; the others pair two partial kits.
        const Layout from = round % 3 == 0 ? gm2 : randomKit("a");
        const Layout to = randomKit("b");
        const MapFile file = writeMapFile(matchLayouts(from, to), from, to);
        ASSERT_TRUE(file.error.empty()) << file.error;
        vias += file.intermediates.size();
        const std::vector<std::string> problems = mapProblems(file.lines);
        // Stops at the first bad map and prints it whole, since the cause may lie in the order of
        // its lines.
        ASSERT_TRUE(problems.empty()) << problems.front() << "\n" << joined(file.lines);
    }
    EXPECT_GT(vias, 300u); // the rounds did need intermediate pitches
}

// Random transposer files, with chains, swaps, delete ranges, intermediate pitches good and
// bad, other flags and names: the repaired file changes only in columns 11-13, passes the
// validation and its macro has no warning.
TEST(Intermediates, RepairedRandomMapsChangeOnlyTheirFlagsAndHaveNoWarning) {
    std::mt19937 random(4711);
    // Both ends are included: pick(0, 1) is a coin toss and pick(1, 40) gives 1 to 40.
    const auto pick = [&](int from, int to) {
        return from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1));
    };
    std::size_t repaired = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<int> sources(127);
        // Shuffling 1-127 and cutting the list keeps the sources distinct; note 0 is never used.
        std::iota(sources.begin(), sources.end(), 1);
        std::shuffle(sources.begin(), sources.end(), random);
        sources.resize(static_cast<std::size_t>(pick(1, 40)));
        std::vector<std::string> lines = {"123456789012345"};
        for (const int s : sources) {
            // Half of the targets are themselves sources. This is what creates chains, swaps and
            // lines that map a note to itself.
            int target = pick(0, 1) ? sources[random() % sources.size()] : pick(1, 127);
            std::string flag;
            // Half of the lines stay without a flag. The others get a random pitch, a pitch that
            // is itself a source and so collides, the texts 0 or abc, or a delete range.
            switch (pick(0, 9)) {
            case 0:
                flag = std::to_string(pick(1, 127));
                break;
            case 1:
                flag = std::to_string(sources[random() % sources.size()]);
                break;
            case 2:
                flag = "0";
                break;
            case 3:
                flag = "abc";
                break;
            case 4: {
                // A range runs from the source up to three notes further, capped at 127.
                target = std::min(127, s + pick(0, 3));
                bool holdsSource = false;
                for (const int other : sources)
                    holdsSource = holdsSource || (other != s && other >= s && other <= target);
                // Another source inside the range withdraws the flag: with 60 to 63 and a line for
                // 62, the line becomes an ordinary mapping from 60 to 63.
                flag = holdsSource ? "" : "DEL";
                break;
            }
            default:
                break;
            }
            // Two ways to write the same columns, as "36   38   126" or "036  038  126": the
            // target starts in column 6 and the flag in column 11 either way. Four lines in five
            // use the first.
            char line[64];
            std::snprintf(line, sizeof line, pick(0, 4) ? "%-5d%-5d%s" : "%03d  %03d  %s", s,
                          target, flag.c_str());
            std::string text = line;
            // The line is padded to 13 columns before a name is added; otherwise the name would
            // slide into the flag columns and be read as data.
            if (pick(0, 2) == 0)
                text =
                    (charCount(text) < 13 ? text + std::string(13 - charCount(text), ' ') : text) +
                    "  a name -> another";
            // Drops a random number of trailing blanks, so lines shorter than 13 columns occur
            // too.
            while (!text.empty() && text.back() == ' ' && pick(0, 1))
                text.pop_back();
            lines.push_back(text);
        }
        lines.push_back("END of the map");
        lines.push_back("a comment");
        if (coreOf(lines).empty())
            continue; // a file the window refuses is not repaired
        const IntermediateResult fixed = addIntermediates(lines);
        ASSERT_TRUE(fixed.error.empty()) << fixed.error;
        repaired += fixed.changes.empty() ? 0 : 1;
        // The repair must neither add nor remove lines; the comparison below pairs them by index.
        ASSERT_EQ(fixed.lines.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Pads to 13 columns and then cuts out columns 11-13. "38   36" and "38   36   126"
            // both become "38   36" with three blanks, so a flag added to a short line does not
            // count as a change elsewhere.
            const auto outsideFlag = [](std::string s) {
                if (charCount(s) < 13)
                    s += std::string(13 - charCount(s), ' ');
                return replaceChars(s, 11, 3, "");
            };
            EXPECT_EQ(outsideFlag(fixed.lines[i]), outsideFlag(lines[i])) << joined(lines);
        }
        // Checked on the repaired lines, while the output shows the file before and after, because
        // a warning depends on both.
        const std::vector<std::string> problems = mapProblems(fixed.lines);
        ASSERT_TRUE(problems.empty()) << problems.front() << "\n"
                                      << joined(lines) << "---\n"
                                      << joined(fixed.lines);
        // A second repair finds nothing to do.
        const IntermediateResult again = addIntermediates(fixed.lines);
        EXPECT_TRUE(again.changes.empty()) << joined(again.changes) << joined(fixed.lines);
    }
    // Ensures that the generator really produced maps in need of repair: more than 200 of the 600
    // rounds must have changed something.
    EXPECT_GT(repaired, 200u);
}

TEST(Intermediates, SwapChainAndKeptPitches) {
    const std::vector<std::string> lines = {"123456789",    "36   38", "38   36", "40   42   100",
                                            "42   44   38", "44   45", "END"};
    // The given 127 is not handed out. New pitches are then taken downwards, 126 for the first
    // line that needs one and 125 for the next.
    const IntermediateResult fixed = addIntermediates(lines, {127});
    // Moved straight to 38, the kicks would mix with the snares still waiting there, and the next
    // line would take both to 36. They wait on 126 until 38 has been emptied.
    EXPECT_EQ(fixed.lines[1], "36   38   126"); // a swap
    EXPECT_EQ(fixed.lines[2], "38   36");       // the later line moves first
    EXPECT_EQ(fixed.lines[3], "40   42   100"); // a good intermediate pitch stays
    // The pitch is needed because 44 is moved by a later line, and the listed 38 cannot serve
    // since it carries notes of its own.
    EXPECT_EQ(fixed.lines[4], "42   44   125"); // 38 is another line's source
    EXPECT_EQ(fixed.lines[5], "44   45");
    // Only the lines for 36 and 42 were altered; the usable 100 and the lines without a conflict
    // do not count.
    EXPECT_EQ(fixed.changes.size(), 2u);
    EXPECT_TRUE(mapProblems(fixed.lines).empty());
}

TEST(MapPicture, ValidSvgWhoseArrowsAreTheMap) {
    // One line for each kind of drawing: a swap with an intermediate pitch, a note kept in place,
    // a move through a pitch, and a delete range. The names contain characters that XML requires
    // to be escaped.
    const std::vector<std::string> file = {"1234567890123  a -> b",
                                           "36   38   120  Kick & Co -> <Snare>",
                                           "38   36",
                                           "42   42",
                                           "46   44   121",
                                           "60   81   DEL",
                                           "END",
                                           "comment"};
    PictureInput input;
    input.title = "map \"one\".txt";
    input.fileLines = file;
    input.coreLines = coreOf(file);
    // An invalid file gives no core lines, and the checks below would then compare an empty
    // picture.
    ASSERT_FALSE(input.coreLines.empty());
    input.from = builtInLayout("GM");
    for (const bool html : {false, true}) {
        const std::string text = html ? mapPictureHtml(input) : mapPictureSvg(input);
        pugi::xml_document doc;
        if (html) {
            // The page around the picture need not be well-formed XML, so only the svg element is
            // parsed. The 6 is the length of its closing tag, which must be included.
            const std::size_t begin = text.find("<svg"), end = text.find("</svg>");
            ASSERT_NE(end, std::string::npos);
            ASSERT_TRUE(doc.load_string(text.substr(begin, end + 6 - begin).c_str()));
        } else {
            ASSERT_TRUE(doc.load_string(text.c_str())) << text;
        }
        std::map<int, int> arrows;
        // The arrows are read from their data attributes, so the test depends on the mapping drawn
        // and not on coordinates.
        for (const pugi::xpath_node& n : doc.select_nodes("//path[@data-source]"))
            arrows[n.node().attribute("data-source").as_int()] =
                n.node().attribute("data-target").as_int();
        // The expectation comes from the rules computed from the same core lines, so the picture
        // has to agree with how the map is interpreted, not with a second hand-written list.
        const tonalis::NoteRules rules = tonalis::noteRules([&] {
            LineBuffer b;
            for (const std::string& l : input.coreLines)
                b.add(l);
            return b;
        }());
        std::map<int, int> expected;
        // Starts at 1, so note 0 takes no part in the comparison. Notes that the rules do not keep
        // must have no arrow.
        for (int n = 1; n < 128; ++n)
            if (rules[static_cast<std::size_t>(n)].kept)
                expected[n] = rules[static_cast<std::size_t>(n)].target;
        EXPECT_EQ(arrows, expected);
        std::map<int, int> vias;
        for (const pugi::xpath_node& n : doc.select_nodes("//*[@data-via]"))
            vias[n.node().attribute("data-source").as_int()] =
                n.node().attribute("data-via").as_int();
        // Only the two lines with a numeric flag carry a pitch; DEL must not appear as one.
        EXPECT_EQ(vias, (std::map<int, int>{{36, 120}, {46, 121}}));
        // The DEL line is drawn as a single range, however many notes it spans. In the count after
        // it, the five subtracted notes are the listed sources 36, 38, 42, 46 and 60.
        EXPECT_EQ(doc.select_nodes("//*[@class='range']").size(), 1u);
        // GM notes that no line lists are shown as removed; names come from the file first.
        EXPECT_EQ(doc.select_nodes("//*[@class='removed']").size(), 47u - 5u);
        EXPECT_NE(text.find("36  C1  Kick &amp; Co"), std::string::npos);
        // 38 has no name on its own line; this one comes from the target side of the line for 36.
        EXPECT_NE(text.find("38  D1  &lt;Snare&gt;"), std::string::npos);
    }
    // The octave is the number divided by 12, less 2, and the remainder picks the note. 36 gives 3
    // - 2 and remainder 0, hence C1; 127 gives 10 - 2 and remainder 7, hence G8.
    EXPECT_EQ(noteName(36), "C1");
    EXPECT_EQ(noteName(60), "C3");
    EXPECT_EQ(noteName(0), "C-2");
    EXPECT_EQ(noteName(127), "G8");
    EXPECT_EQ(noteName(61), "C#3");
}
