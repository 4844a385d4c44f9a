#pragma once
// The names a transposition derives for one source file.
//
//   single-file       input Edit1; BaseName: its file name without the last four characters
//   folder            input Edit1/entry (the entry as listed, so any letter case of ".mid"
//                     reaches the converter); BaseName: the entry without its last four
//                     characters
//   with sub-folders  input: the entry, a full path; BaseName: its file name without the last
//                     four characters; with "Same folder as source folder" the target folder
//                     (Edit2) becomes the entry's folder
//
// CsvPath is target folder/BaseName + suffix + ".csv"; the new MIDI file is CsvPath with
// ".mid" in place of its last four characters.

#include "page_one.h"

#include <string>

namespace tonalis {

inline constexpr const char* kMidiToCsv = "Midicsv.exe";
inline constexpr const char* kCsvToMidi = "Csvmidi.exe";
inline constexpr const char* kBatchFile = "run.bat";

struct FilePaths {
    std::string SourceFileName; // single-file mode only: the file name of Edit1
    std::string BaseName;
    std::string inputPath;             // the source MIDI file handed to the converter
    std::string targetFolder;          // the folder of CsvPath: Edit2, or the entry's own folder
    bool targetFolderIsEntrys = false; // the sub-folder mode moved the target to the entry's folder
    std::string CsvPath;
    std::string midiPath; // the new MIDI file
};

// `entry` is the FileList entry of the file (unused in single-file mode).
FilePaths pathsForFile(const PageOne& page, const std::string& entry);

} // namespace tonalis
