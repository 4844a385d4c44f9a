#pragma once
// Writes an Smf in the CSV form (see csv_form.h): Header, each track from Start_track to
// End_track, End_of_file. A known meta event whose length or values do not fit its record
// is written as Unknown_meta_event, so every byte survives.

#include "smf.h"

#include <string>

namespace tonalis::conv {

std::string writeCsv(const Smf& smf);

// Appends `bytes` as a quoted CSV string with the form's escapes.
void appendQuoted(std::string& out, std::span<const std::uint8_t> bytes);

} // namespace tonalis::conv
