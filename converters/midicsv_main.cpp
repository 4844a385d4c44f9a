// Midicsv.exe [IN.mid [OUT.csv]]: writes the CSV form of a Standard MIDI File.
// Exit status: 0 done (perhaps with warnings), 1 the file is damaged beyond reading (no
// output), 2 a wrong command line or a file that cannot be read or written.

#include "command_line.h"
#include "csv_writer.h"
#include "file_io.h"
#include "smf_reader.h"

#include <cstdio>
#include <new>

using namespace tonalis::conv;

namespace {

constexpr const char* kProgram = "Midicsv.exe";
constexpr const char* kUsage = "usage: Midicsv.exe [IN.mid [OUT.csv]]  (\"-\": standard input or "
                               "output)\n";

void say(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
}

// Prints the warnings and the error; false when there is an error.
bool report(const std::string& in, const SmfReadStatus& r) {
    for (const Diagnostic& w : r.warnings) {
        say(describe(in, PlaceKind::ByteOffset, w));
    }
    if (r.error) {
        say(describe(in, PlaceKind::ByteOffset, *r.error));
        return false;
    }
    return true;
}

// Takes a file's content and does nothing with it.
class NoOutput : public SmfHandler {
public:
    void header(std::uint16_t, std::uint16_t, std::size_t) override {}
    void startTrack() override {}
    void event(const Event&, std::span<const std::uint8_t>) override {}
    void finish(std::size_t) override {}
};

int run(int argc, const char* const* argv) {
    int status = 0;
    const auto cl = startProgram(argc, argv, "", kUsage, say, status);
    if (!cl)
        return status;
    std::string error;
    const std::string in = inputName(cl->input);
    const std::string out = outputName(cl->output);
    const auto input = InputBytes::open(cl->input, error);
    if (!input) {
        say(in + ": cannot read: " + error);
        return 2;
    }
    const std::span<const std::uint8_t> bytes = input->bytes();
    auto target = OutputTarget::open(cl->output, error, OutputTarget::Stdout::Direct);
    if (!target) {
        say(out + ": cannot write: " + error);
        return 2;
    }
    const bool checkFirst = !target->canTakeBack();
    if (checkFirst) {
        // What goes out cannot be taken back: check the whole file before writing.
        NoOutput check;
        const SmfReadStatus r = readSmf(bytes, check);
        if (!report(in, r)) {
            return 1;
        }
    }
    CsvWriter writer(target->output());
    const SmfReadStatus r = readSmf(bytes, writer);
    if (!checkFirst && !report(in, r)) {
        return 1;
    }
    error = target->commit();
    if (!error.empty()) {
        say(out + ": cannot write: " + error);
        return 2;
    }
    return 0;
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
