#include "note_map.h"

#include "text.h"

#include <algorithm>
#include <string_view>

namespace tonalis {

namespace {

constexpr char capital(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Equal without regard to ASCII letter case; `upper` is in capitals.
bool sameName(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (capital(text[i]) != upper[i])
            return false;
    return true;
}

RecordKind kindOfType(std::string_view type) {
    std::size_t b = 0, e = type.size();
    while (b < e && static_cast<unsigned char>(type[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(type[e - 1]) <= 32)
        --e;
    type = type.substr(b, e - b);
    if (sameName(type, "NOTE_ON_C") || sameName(type, "NOTE_OFF_C"))
        return RecordKind::Note;
    if (sameName(type, "POLY_AFTERTOUCH_C"))
        return RecordKind::KeyPressure;
    return RecordKind::Other;
}

// The type and the note field of a line, found in one pass that stops at the type when the
// record is none the rewrite looks at. The note text is a view of the line when it holds no
// blank, else a copy in `own`.
struct Scan {
    RecordKind kind = RecordKind::Other;
    std::string_view noteText;
    std::size_t start = 0;
    std::size_t length = 0;
};

Scan scanLine(std::string_view line, std::string& own) {
    Scan scan;
    const std::size_t size = line.size();
    std::size_t i = 0;
    int commas = 0;
    std::size_t typeStart = 0;
    for (; i < size; ++i) {
        if (line[i] != ',')
            continue;
        if (++commas == 2) {
            typeStart = i + 1;
        } else if (commas == 3) {
            ++i;
            break;
        }
    }
    if (commas < 2)
        return scan;
    scan.kind = kindOfType(line.substr(typeStart, (commas == 3 ? i - 1 : size) - typeStart));
    if (scan.kind == RecordKind::Other)
        return scan;
    // The fifth field: after the fourth comma, up to the fifth.
    for (; i < size && line[i] != ','; ++i) {
    }
    std::size_t last = 0;
    for (++i; i < size && line[i] != ','; ++i) {
        if (line[i] == ' ')
            continue;
        if (scan.length == 0)
            scan.start = i;
        last = i;
        ++scan.length;
    }
    if (scan.length == 0)
        return scan;
    if (last - scan.start + 1 == scan.length) {
        scan.noteText = line.substr(scan.start, scan.length);
    } else {
        own.clear();
        for (std::size_t k = scan.start; k <= last; ++k)
            if (line[k] != ' ')
                own += line[k];
        scan.noteText = own;
    }
    return scan;
}

} // namespace

void DoArrays(LineBuffer& memoData, NoteMap& noteMap) {
    memoData.clear();
    memoData.add("12345678901234567890");
    const std::string unlisted = "0";
    std::fill(noteMap.begin() + 1, noteMap.end(), unlisted);
}

RecordKind recordKind(std::string_view line) {
    std::string own;
    return scanLine(line, own).kind;
}

bool isNoteRecord(std::string_view line) {
    return recordKind(line) != RecordKind::Other;
}

NoteField findNoteField(std::string_view line) {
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
    const NoteRules rules = noteRules(noteMap);
    int changeCount = 0;

    // Lines to remove are marked and taken out in one compaction at the end, so a rewrite that
    // stops at a bad note number has removed nothing.
    std::vector<bool> marks;
    std::string own;
    const std::size_t count = memoView.count();
    for (std::size_t i = 0; i < count; ++i) {
        const Scan scan = scanLine(memoView.view(i), own);
        if (scan.kind == RecordKind::Other)
            continue;
        const std::int32_t note = toInteger(scan.noteText);
        // A note number the map has no entry for stays as it is.
        if (note < 0 || note > 127)
            continue;
        const NoteRule& rule = rules[static_cast<std::size_t>(note)];
        if (!rule.kept) {
            if (marks.empty())
                marks.resize(count);
            marks[i] = true;
            continue;
        }
        if (!changesText(rule, scan.noteText))
            continue;
        const bool counted = countsAsChange(
            scan.kind == RecordKind::Note ? NoteRecord::NoteOnOff : NoteRecord::KeyPressure);
        const std::string noteText = counted && log.verbose() ? std::string(scan.noteText) : "";
        // The replaced span holds only the note text's bytes and the blanks between them.
        memoView.replaceBytes(i, scan.start, scan.length, rule.text);
        if (!counted)
            continue;
        if (log.verbose())
            log.add("Changed midi " + noteText + " for midi " + rule.text);
        ++changeCount;
    }
    if (!marks.empty())
        memoView.removeMarked(marks);
    return changeCount;
}

} // namespace tonalis
