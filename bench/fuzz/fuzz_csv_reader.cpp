// libFuzzer target: any text given to the CSV reader, whole or a few bytes at a time, reads
// with its faults reported; the MIDI file written from what was read reads back without a
// warning, and its CSV gives the same MIDI file again.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_model.h"
#include "smf_reader.h"
#include "smf_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace tonalis::conv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CsvReadResult r = readCsv(text);

    // The same text from a file in small blocks gives the same content.
    if (std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        SmfBuilder builder;
        const std::size_t block = 1 + (size > 0 ? data[0] % 16 : 0);
        const CsvReadStatus s = readCsv(f, {}, builder, block);
        std::fclose(f);
        if (s.fatal != r.fatal || s.errors != r.errors ||
            s.diagnostics.size() != r.diagnostics.size()) {
            std::abort();
        }
        if (!r.fatal && writeCsv(builder.smf()) != writeCsv(r.smf)) {
            std::abort();
        }
    }
    if (r.fatal) {
        return 0;
    }
    const std::vector<std::uint8_t> midi = writeSmf(r.smf);
    const SmfReadResult back = readSmf(midi);
    if (back.error || !back.warnings.empty()) {
        std::abort();
    }
    const CsvReadResult again = readCsv(writeCsv(back.smf));
    if (again.fatal || again.errors != 0 || writeSmf(again.smf) != midi) {
        std::abort();
    }
    return 0;
}
