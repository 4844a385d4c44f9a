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

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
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
    // The channel records come first: they fill most lines of a file.
    static constexpr std::array<Record, 29> kOrder = {
        Record::NoteOn,
        Record::NoteOff,
        Record::Control,
        Record::PitchBend,
        Record::Program,
        Record::ChannelAftertouch,
        Record::PolyAftertouch,
        Record::StartTrack,
        Record::EndTrack,
        Record::Header,
        Record::EndOfFile,
        Record::Text,
        Record::Copyright,
        Record::Title,
        Record::InstrumentName,
        Record::Lyric,
        Record::Marker,
        Record::CuePoint,
        Record::SequenceNumber,
        Record::ChannelPrefix,
        Record::MidiPort,
        Record::Tempo,
        Record::SmpteOffset,
        Record::TimeSignature,
        Record::KeySignature,
        Record::SequencerSpecific,
        Record::UnknownMeta,
        Record::SystemExclusive,
        Record::SystemExclusivePacket,
    };
    for (Record r : kOrder) {
        const std::string_view n = kNames[static_cast<std::size_t>(r)];
        if (n.size() == name.size() && equalIgnoringCase(n, name)) {
            return r;
        }
    }
    return std::nullopt;
}

} // namespace tonalis::conv
