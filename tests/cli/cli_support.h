#pragma once
// Helpers for the tonalis-cli tests: MIDI fixtures made from CSV text by our converters' code,
// transposer files, the real MIDI files of two Debian packages, running the program and mido.

#include "support.h"

#include "../support/transposer_file.h"

#include "csv_reader.h"
#include "smf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {

namespace fs = std::filesystem;
using convtest::Bytes;
using convtest::readBytes;
using convtest::readText;
using convtest::RunResult;
using convtest::TempFolder;
using convtest::writeBytes;
using convtest::writeText;

inline std::string cliProgram() {
    return std::string(TONALIS_BIN_DIR) + "/tonalis-cli" TONALIS_EXE_SUFFIX;
}

inline RunResult cli(const std::vector<std::string>& args, const fs::path& cwd) {
    return convtest::run(cliProgram(), args, cwd);
}

// A MIDI file from the CSV form, written by our converters' code.
inline void midiFromCsv(const fs::path& path, const std::string& csv) {
    using namespace tonalis::conv;
    const CsvReadResult r = readCsv(csv);
    ASSERT_EQ(r.errors, 0u) << csv;
    ASSERT_FALSE(r.fatal);
    fs::create_directories(path.parent_path());
    writeBytes(path, writeSmf(r.smf));
}

// A MIDI file of `notes` kicks and snares on channel 10 in running status, three bytes a note:
// a large file in little time.
inline Bytes drumRun(std::size_t notes) {
    Bytes body = {0x00, 0x99, 36, 100};
    body.reserve(notes * 3 + 8);
    for (std::size_t i = 1; i < notes; ++i)
        body.insert(body.end(), {0x01, static_cast<std::uint8_t>(i % 2 ? 38 : 36), 100});
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    using convtest::operator+;
    return convtest::mthd(0, 1, 96) + convtest::mtrk(body);
}

using tonalis::testing_support::mapLine;
using tonalis::testing_support::transposerText;

// Every regular file below `folder`, relative to it, sorted.
inline std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            out.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The MIDI files that the Debian packages openttd-openmsx and mma install.
inline std::vector<fs::path> debianMidiFiles() {
    std::set<fs::path> found;
    TempFolder work;
    const RunResult listed =
        convtest::run("/usr/bin/dpkg", {"-L", "openttd-openmsx", "mma"}, work.path());
    for (const std::string& line : lines(listed.out)) {
        const fs::path p(line);
        std::string ext = p.extension().string();
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::error_code ec;
        if (ext == ".mid" && fs::is_regular_file(p, ec))
            found.insert(p);
    }
    return {found.begin(), found.end()};
}

// The sample grooves of the working folder (kept as CSV text), as MIDI files in `folder`.
inline std::vector<fs::path> sampleMidiFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    const fs::path samples = fs::path(TONALIS_SOURCE_DIR) / "data" / "samples";
    for (const auto& e : fs::recursive_directory_iterator(samples)) {
        if (e.path().extension() != ".csv")
            continue;
        const fs::path midi = folder / ("sample_" + e.path().stem().string() + ".mid");
        midiFromCsv(midi, readText(e.path()));
        out.push_back(midi);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline RunResult mido(const std::vector<std::string>& args) {
    std::vector<std::string> all = {std::string(TONALIS_SOURCE_DIR) + "/tests/cli/mido_notes.py"};
    all.insert(all.end(), args.begin(), args.end());
    return convtest::run("/usr/bin/python3", all, fs::current_path());
}

} // namespace clitest
