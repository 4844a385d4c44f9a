#include "note_rules.h"

#include "text.h"
#include "trans_file.h"

#include <algorithm>

namespace tonalis {

void fillNoteMap(const LineBuffer& coreLines, NoteMap& noteMap) {
    for (const auto& line : coreLines.lines()) {
        const std::int32_t source = toInteger(sourceField(line));
        // A validated file names sources 1 to 127 only; entry 0 stays unset.
        if (source >= 1 && source <= 127)
            noteMap[static_cast<std::size_t>(source)] = targetField(line);
    }
}

bool plainDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

NoteRules noteRules(const NoteMap& noteMap) {
    NoteRules rules{};
    // Note 0 has no entry: an empty note field would be unreadable, so its records go.
    for (std::size_t n = 1; n < rules.size(); ++n) {
        const std::string& entry = noteMap[n];
        const auto value = parseInteger(entry);
        NoteRule& rule = rules[n];
        // Validation admits targets 1 to 127 only; anything else is removed like "0".
        rule.kept = entry != "0" && value && *value >= 0 && *value <= 127;
        if (!rule.kept)
            continue;
        rule.target = static_cast<std::uint8_t>(*value);
        rule.text = plainDigits(entry) ? entry : std::to_string(*value);
        rule.changes = changesText(rule, std::to_string(n));
    }
    return rules;
}

NoteRules noteRules(const LineBuffer& coreLines) {
    NoteMap noteMap;
    std::fill(noteMap.begin() + 1, noteMap.end(), std::string("0"));
    fillNoteMap(coreLines, noteMap);
    return noteRules(noteMap);
}

} // namespace tonalis
