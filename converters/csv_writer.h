#pragma once
// Writes a MIDI file's content in the CSV form (see csv_form.h): Header, each track from
// Start_track to End_track, End_of_file. A known meta event whose length or values do not
// fit its record is written as Unknown_meta_event, so every byte survives.

#include "output.h"
#include "smf.h"

#include <string>

namespace tonalis::conv {

class CsvWriter final : public SmfHandler {
public:
    explicit CsvWriter(Output& out) : out_(out) {}

    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override;
    void startTrack() override;
    void event(const Event& e, std::span<const std::uint8_t> payload) override;
    // Straight into the output, line after line.
    std::uint64_t runningEvents(std::uint8_t status, std::uint64_t time, const std::uint8_t* bytes,
                                std::size_t count) override;
    void finish(std::size_t tracks) override;

private:
    char* linePrefix(char* p, std::uint64_t time) const;
    void meta(std::uint8_t type, std::uint64_t time, std::span<const std::uint8_t> d);

    Output& out_;
    std::size_t track_ = 0;
    char prefix_[24] = {}; // "N, "
    std::size_t prefixLength_ = 0;
};

std::string writeCsv(const Smf& smf);

// Appends `bytes` as a quoted CSV string with the form's escapes.
void appendQuoted(std::string& out, std::span<const std::uint8_t> bytes);

} // namespace tonalis::conv
