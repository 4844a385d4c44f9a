#include "csv_form.h"

#include <array>

namespace tonalis::conv {
namespace {

constexpr std::array<std::string_view, 29> kNames = {
    "Header",
    "End_of_file",
    "Start_track",
    "End_track",
    "Text_t",
    "Copyright_t",
    "Title_t",
    "Instrument_name_t",
    "Lyric_t",
    "Marker_t",
    "Cue_point_t",
    "Sequence_number",
    "Channel_prefix",
    "MIDI_port",
    "Tempo",
    "SMPTE_offset",
    "Time_signature",
    "Key_signature",
    "Sequencer_specific",
    "Unknown_meta_event",
    "Note_off_c",
    "Note_on_c",
    "Poly_aftertouch_c",
    "Control_c",
    "Program_c",
    "Channel_aftertouch_c",
    "Pitch_bend_c",
    "System_exclusive",
    "System_exclusive_packet",
};
static_assert(kNames.size() == static_cast<std::size_t>(Record::SystemExclusivePacket) + 1);

// Letters compare without their case: setting bit 0x20 lowers a capital. The names hold
// letters and '_' only; a byte of the other text must be a letter to match a letter and
// must be '_' to match '_'.
bool sameName(std::string_view name, std::string_view text) {
    if (name.size() != text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char n = name[i];
        const char t = text[i];
        if (n == t) {
            continue;
        }
        const char lowered = static_cast<char>(t | 0x20);
        if (n == '_' || lowered != static_cast<char>(n | 0x20) || lowered < 'a' || lowered > 'z') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string_view recordName(Record r) {
    return kNames[static_cast<std::size_t>(r)];
}

std::optional<Record> findRecord(std::string_view name) {
    // The records by the length of their names, so that a name is compared with at most five.
    struct ByLength {
        std::array<std::array<Record, 6>, 24> records{};
        std::array<std::size_t, 24> count{};
    };
    static const ByLength table = [] {
        ByLength t;
        for (std::size_t r = 0; r < kNames.size(); ++r) {
            const std::size_t n = kNames[r].size();
            t.records.at(n).at(t.count.at(n)++) = static_cast<Record>(r);
        }
        return t;
    }();
    if (name.size() >= table.count.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < table.count[name.size()]; ++i) {
        const Record r = table.records[name.size()][i];
        if (sameName(kNames[static_cast<std::size_t>(r)], name)) {
            return r;
        }
    }
    return std::nullopt;
}

} // namespace tonalis::conv
