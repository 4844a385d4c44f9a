/*
 * Feeds one set of core lines to noteRules and checks the rule found under single note numbers:
 * the target as a number, its text, and whether the line counts as a change.
 */
#include "note_rules.h"

#include <gtest/gtest.h>

using namespace tonalis;

namespace {

LineBuffer core(const std::vector<std::string>& lines) {
    LineBuffer b;
    for (const auto& l : lines)
        b.add(l);
    return b;
}

TEST(NoteRules, TargetsTextsAndWhatCountsAsAChange) {
    // A later line wins for the same note: 60 gets 62 from "060  62", not 61. Mapping 46 to "046"
    // is a change because the text differs, while "+52" becomes "52" and is none.
    const NoteRules rules =
        noteRules(core({"36   38", "38   36", "42   42", "46   046", "50   $26", "51   x1A",
                        "52   +52", "60   61", "060  62", "49   57   DEL"}));
    struct Row {
        int note;
        bool kept;
        int target;
        const char* text;
        bool changes;
    } rows[] = {
        {36, true, 38, "38", true},  {38, true, 36, "36", true}, {42, true, 42, "42", false},
        {46, true, 46, "046", true}, {50, true, 38, "38", true}, {51, true, 26, "26", true},
        {52, true, 52, "52", false}, {60, true, 62, "62", true}, {49, true, 57, "57", true},
        {0, false, 0, "", false},    {40, false, 0, "", false},  {127, false, 0, "", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note);
        const NoteRule& rule = rules[static_cast<std::size_t>(r.note)];
        EXPECT_EQ(rule.kept, r.kept);
        if (r.kept) {
            EXPECT_EQ(rule.target, r.target);
            EXPECT_EQ(rule.text, r.text);
            EXPECT_EQ(rule.changes, r.changes);
        }
    }
}

} // namespace
