/*
 * Works out the fate of each note from the core lines, and offers a loader that reports failure as
 * text. The loader fills the same buffer that noteRules reads, so it has to succeed first. Notes
 * start out as removed and become kept when a line lists them.
 */
#include "note_rules.h"

#include "errors.h"
#include "log.h"
#include "text.h"
#include "trans_file.h"

#include <algorithm>
#include <filesystem>

namespace tonalis::cli {

namespace {

// Signs, prefixes and empty text all fail, which sends the target down the decimal route in
// noteRules.
bool plainDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

NoteRules noteRules(const LineBuffer& coreLines) {
    NoteRules rules{};
    for (const std::string& line : coreLines.lines()) {
        const std::int32_t source = toInteger(sourceField(line));
        const std::string targetText = targetField(line);
        const std::int32_t target = toInteger(targetText);
        if (source < 1 || source > 127 || target < 0 || target > 127)
            continue; // validation admits neither
        // Source 42 with target "042" compares "042" to "42" and is a change; source 38 with "$26"
        // compares "38" to "38" and is none.
        const std::string written = plainDigits(targetText) ? targetText : std::to_string(target);
        rules[static_cast<std::size_t>(source)] = {true, static_cast<std::uint8_t>(target),
                                                   written != std::to_string(source)};
    }
    rules[0] = {};
    return rules;
}

bool loadTransposerFile(const std::string& path, LineBuffer& coreLines, std::string& error) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) {
        error = std::filesystem::exists(p, ec) ? "not a regular file" : "no such file";
        return false;
    }
    try {
        coreLines.load(path);
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
    LineBuffer lines;
    RunLog log(lines);
    if (ValidateMidiTrans(coreLines, log) == 1)
        return true;
    // The last line logged becomes the error; the fixed text covers a check that logged nothing.
    error = lines.count() ? lines.lines().back() : "not a valid transposer file";
    return false;
}

} // namespace tonalis::cli
