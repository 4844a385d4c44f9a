#include "note_map.h"

#include "text.h"
#include "trans_file.h"

#include <algorithm>
#include <string_view>

namespace tonalis {

namespace {

// Case-free search for an ASCII needle. The program's capitals change no ASCII byte other than
// the small letters and never produce one from another byte, so this finds exactly what
// containsText finds, without building the capitals of every line.
constexpr char capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool containsAscii(std::string_view haystack, std::string_view needle) {
    const auto same = [](char a, char b) { return capital(a) == capital(b); };
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), same) !=
           haystack.end();
}

// The line with its note field's span replaced, built in one allocation.
std::string replaced(const std::string& line, const NoteField& field, std::string_view with) {
    const std::string_view text(line);
    std::string out;
    out.reserve(text.size() - field.length + with.size());
    out += text.substr(0, field.start);
    out += with;
    out += text.substr(field.start + field.length);
    return out;
}

} // namespace

void DoArrays(LineBuffer& memoData, NoteMap& noteMap) {
    memoData.clear();
    memoData.add("12345678901234567890");
    const std::string unlisted = "0";
    std::fill(noteMap.begin() + 1, noteMap.end(), unlisted);
}

void fillNoteMap(const LineBuffer& memoData, NoteMap& noteMap) {
    for (const auto& line : memoData.lines()) {
        const std::int32_t source = toInteger(sourceField(line));
        // A validated file names sources 1 to 127 only; entry 0 stays unset.
        if (source >= 1 && source <= 127)
            noteMap[static_cast<std::size_t>(source)] = targetField(line);
    }
}

bool isNoteRecord(const std::string& line) {
    return (containsAscii(line, "Note_on_c") || containsAscii(line, "Note_off_c")) &&
           !containsAscii(line, "End_track");
}

NoteField findNoteField(const std::string& line) {
    NoteField field;
    int commas = 0;
    for (std::size_t i = 0; i < line.size() && commas <= 4; ++i) {
        const char c = line[i];
        if (c == ',') {
            ++commas;
        } else if (commas == 4 && c != ' ') {
            if (field.text.empty())
                field.start = i;
            field.text += c;
            ++field.length;
        }
    }
    return field;
}

int DoSwapMF(const LineBuffer& memoData, LineBuffer& memoView, NoteMap& noteMap, RunLog& log) {
    fillNoteMap(memoData, noteMap);
    log.detail("Washing willies and stains...");
    int changeCount = 0;

    const std::size_t count = memoView.count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& line = memoView.get(i);
        if (!isNoteRecord(line))
            continue;
        const NoteField field = findNoteField(line);
        const std::int32_t note = toInteger(field.text);
        // A note number the map has no entry for stays as it is; note 0 has no entry either,
        // but an empty replacement would leave a record no converter reads, so it goes.
        if (note < 0 || note > 127)
            continue;
        static const std::string removed = "0";
        const std::string& with = note == 0 ? removed : noteMap[static_cast<std::size_t>(note)];
        if (with == "0") {
            memoView.put(i, replaced(line, field, kRemovalMarker));
            continue;
        }
        if (with == field.text)
            continue;
        // The replaced span holds only the note text's digits and the blanks between them,
        // all single bytes, so byte offsets and character positions agree here.
        memoView.put(i, replaced(line, field, with));
        if (log.verbose())
            log.add("Changed midi " + field.text + " for midi " + with);
        ++changeCount;
    }

    // Removal in one pass that keeps the order of the lines left: line 0, the header record,
    // is never examined.
    std::size_t kept = std::min<std::size_t>(1, memoView.count());
    for (std::size_t i = kept; i < memoView.count(); ++i) {
        if (containsAscii(memoView.get(i), kRemovalMarker))
            continue;
        if (kept != i)
            memoView.put(kept, memoView.get(i));
        ++kept;
    }
    while (memoView.count() > kept)
        memoView.remove(memoView.count() - 1);

    return changeCount;
}

} // namespace tonalis
