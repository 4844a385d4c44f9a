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
    // The reader reads in large blocks itself.
    std::setvbuf(input, nullptr, _IONBF, 0);
    auto target = OutputTarget::open(cl->output, error);
    if (!target) {
        say(out + ": cannot write: " + error);
        return 2;
    }
    SmfWriter writer(target->output(), {.everyStatus = cl->everyStatus});
    CsvReadStatus r;
    try {
        r = readCsv(input, {.stopAtFirstError = cl->stopAtFirstError}, writer);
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
