// libFuzzer target: any bytes given to the MIDI reader either fail with a fault inside the
// file or read; what is read goes to CSV and back to the same CSV, and the MIDI file we
// write from it comes back byte for byte.

#include "csv_reader.h"
#include "csv_writer.h"
#include "smf_reader.h"
#include "smf_writer.h"

#include <cstdlib>

using namespace tonalis::conv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SmfReadResult r = readSmf({data, size});
    if (r.error) {
        if (r.error->place > size) {
            std::abort();
        }
        return 0;
    }
    const std::string csv = writeCsv(r.smf);
    const CsvReadResult back = readCsv(csv);
    if (back.fatal || back.errors != 0) {
        std::abort();
    }
    const std::vector<std::uint8_t> midi = writeSmf(back.smf);
    const SmfReadResult again = readSmf(midi);
    if (again.error || !again.warnings.empty() || writeCsv(again.smf) != csv) {
        std::abort();
    }
    if (writeSmf(again.smf) != midi) {
        std::abort();
    }
    return 0;
}
