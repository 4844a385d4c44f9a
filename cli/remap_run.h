#pragma once
// A remap over many files: each file is read with our MIDI reader, remapped in process and,
// when a note changed, written with our MIDI writer as a new file. Files run in parallel;
// the results come back in the order of the plan whatever the number of jobs.

#include "failure.h"
#include "file_plan.h"
#include "note_remapper.h"
#include "note_rules.h"
#include "output.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tonalis::cli {

enum class FileStatus : std::uint8_t {
    Written,   // the new file was written (or, in a dry run, would be)
    Unchanged, // no note changed: no new file, as in the window
    Failed,
    Skipped, // its new file exists and is left alone (--skip-existing): the source is not read
    Refused, // its new file is in conflict (the plan says why): only a dry run gets this far
};

// Notes of one source note on one channel (channels from 0).
struct NoteCount {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint32_t count;
};

struct FileResult {
    FileStatus status = FileStatus::Failed;
    std::optional<Failure> failure;    // why it failed
    std::vector<std::string> warnings; // what the reader read around: "byte N: what; done"
    bool damaged = false;              // read to its end around damage (warnings, no error)
    bool replaced = false; // written over a file that existed (--overwrite; a dry run: would be)
    std::uint64_t changes = 0;
    std::vector<NoteCount> notes;                  // non-zero counts, by channel then note
    std::vector<NoteCount> keyPressure;            // key-pressure events, as `notes`
    std::array<std::uint32_t, 16> otherChannels{}; // notes on channels left as they are
};

struct RemapSettings {
    NoteRules rules;
    ChannelMask channels = kAllChannels;
    bool dryRun = false;
    bool strict = false; // a damaged file fails: no new file
    unsigned jobs = 1;
};

// A file's failure in the command line's words, said after the source's name: "cannot read:
// <reason>", "byte <n>: <reason>" for damage, "<new file>: " and wholeFileText when the new
// file could not be written, or the reason alone.
std::string failureText(const Failure& failure);

// A failed file's result with no counts.
FileResult failed(Failure::What what, std::string reason);

// What happens to one file's content; `out` receives the bytes of the new file, which are
// complete only when the status is Written.
FileResult remapBytes(std::span<const std::uint8_t> file, const NoteRules& rules,
                      ChannelMask channels, conv::Output& out);
// The same with the rules as a table (noteTable of note_remapper.h).
FileResult remapBytes(std::span<const std::uint8_t> file, const conv::NoteTable& table,
                      ChannelMask channels, conv::Output& out);

// Buffers that one thread reuses from file to file: memory that is freed and taken again for
// every file costs more than the work on a small file.
struct Scratch {
    const conv::NoteTable& table; // the run's rules
    std::vector<std::uint8_t> input;
    conv::Output output;
    // A source of at least this size is remapped straight into its new file rather than into
    // `output` first (smaller ones are written in one go).
    std::size_t streamedFrom = std::size_t{1} << 20;
    // Where a dry run's new bytes go: counted and thrown away, so that a dry run holds no
    // new file, whatever its size.
    conv::Output discarded{conv::Output::Discard{}};
};

// The reader's warnings of a file in one line, "byte 14: ...; read to the end | byte 120: ...".
std::string damageText(const FileResult& result);

// What the command line says about a file on standard error, without the file's name; "" for
// a file done without a word. A failed file: failureText of its failure. A damaged file: "damaged,
// read around: " and its warnings.
std::string fileMessage(const FileResult& result);

// With `strict`, a damaged file fails with "damaged, not written (--strict): " and its
// warnings; returns true then.
bool failIfStrict(FileResult& result, bool strict);

// Reads the source, remaps it and writes its new file (not in a dry run): as a new file, or
// replacing the file there when the plan says so. With `strict`, a damaged file fails with
// "damaged, not written (--strict): " and its warnings, and gets no new file. A file the plan
// skips or refuses is not read.
FileResult remapFile(const PlannedFile& file, const RemapSettings& settings, Scratch& scratch);

// Runs every file of the plan. `finished` receives each file's index and result in the order
// of the plan as soon as that file and those before it are done, one call at a time (from any
// of the threads), so that nothing of a file need be kept once it is told. `progress` is
// called from the calling thread now and then with the number of files done, and once more at
// the end.
using FinishedFile = std::function<void(std::size_t index, FileResult&& result)>;
void runRemap(const PlannedFiles& files, const RemapSettings& settings,
              const FinishedFile& finished,
              const std::function<void(std::size_t done)>& progress = {});
// The same, with every result kept, in the order of the plan.
std::vector<FileResult> runRemap(const PlannedFiles& files, const RemapSettings& settings,
                                 const std::function<void(std::size_t done)>& progress = {});

} // namespace tonalis::cli
