// Csvmidi.exe [-x] [-z] [IN.csv [OUT.mid]]: writes the Standard MIDI File of a CSV file.
// -x writes every status byte (no running status); -z stops at the first wrong record.
// Exit status: 0 done (perhaps with warnings), 1 wrong records were skipped, or no output
// (no Header, -z), 2 a wrong command line or a file that cannot be read or written.

#include "command_line.h"
#include "csv_reader.h"
#include "file_io.h"
#include "smf_writer.h"

#include <cstdio>
#include <new>

using namespace tonalis::conv;

namespace {

constexpr const char* kProgram = "Csvmidi.exe";
// Up to this size a file is mapped whole; a larger one is read in blocks, so that memory stays
// the same for any size.
constexpr std::uint64_t kMapAtMost = std::uint64_t{1} << 20;
constexpr const char* kUsage = "usage: Csvmidi.exe [-x] [-z] [IN.csv [OUT.mid]]  (\"-\": "
                               "standard input or output)\n"
                               "  -x  write every status byte (no running status)\n"
                               "  -z  stop at the first wrong record and write nothing\n";

void say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
}

int run(int argc, const char* const* argv) {
    int status = 0;
    const auto cl = startProgram(argc, argv, "xz", kUsage, say, status);
    if (!cl)
        return status;
    std::string error;
    const std::string in = inputName(cl->input);
    const std::string out = outputName(cl->output);
    std::FILE* input = openInput(cl->input, error);
    if (!input) {
        say(in + ": cannot read: " + error);
        return 2;
    }
    // A small file is read through a mapping of it (no fresh memory to fill); a larger one, or
    // a stream, in blocks that the reader reads itself.
    const auto mapped = InputBytes::map(input, kMapAtMost);
    std::setvbuf(input, nullptr, _IONBF, 0);
    auto target = OutputTarget::open(cl->output, error);
    if (!target) {
        say(out + ": cannot write: " + error);
        return 2;
    }
    SmfWriter writer(target->output(), {.everyStatus = cl->everyStatus});
    CsvReadStatus r;
    try {
        const CsvReadOptions options{.stopAtFirstError = cl->stopAtFirstError};
        if (mapped) {
            const auto bytes = mapped->bytes();
            r = readCsv(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        options, writer);
        } else {
            r = readCsv(input, options, writer);
        }
    } catch (const SmfWriteError& e) {
        say(in + ": " + e.what());
        return 1;
    }
    if (input != stdin) {
        std::fclose(input);
    }
    for (const Diagnostic& d : r.diagnostics) {
        say(describe(in, PlaceKind::LineNumber, d));
    }
    if (!r.readError.empty()) {
        say(in + ": cannot read: " + r.readError);
        return 2;
    }
    if (r.fatal) {
        say("no MIDI file written");
        return 1;
    }
    error = target->commit();
    if (!error.empty()) {
        say(out + ": cannot write: " + error);
        return 2;
    }
    return r.errors > 0 ? 1 : 0;
}

int start(int argc, const char* const* argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        say("not enough memory");
        return 1;
    }
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return runWithUtf8Arguments(argc, argv, start);
}
#else
int main(int argc, char** argv) {
    return start(argc, argv);
}
#endif
