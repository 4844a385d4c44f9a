#include "trans_file.h"

#include "paths.h"
#include "text.h"

#include <cstdint>
#include <vector>

namespace tonalis {

namespace {

constexpr std::size_t kCoreWidth = 13;

bool beginsWith(const std::string& line, const std::string& head) {
    return leftChars(line, charCount(head)) == head;
}

bool isNote(std::int32_t value) {
    return value >= 1 && value <= 127;
}

// The error line of one core line, or "" when both fields are valid. Each finding replaces
// the one before, so a faulty target is reported over a faulty source.
std::string structureError(const std::string& line) {
    const std::string source = sourceField(line);
    const std::string target = targetField(line);
    std::string error;
    if (const auto value = parseInteger(source); !value)
        error = "Error - Source " + source + " is not an Integer...";
    else if (!isNote(*value))
        error = "Error - Source " + source + " out of index...";
    if (const auto value = parseInteger(target); !value)
        error = "Error - Target " + target + " is not an Integer...";
    else if (!isNote(*value))
        error = "Error - Target " + target + " out of index...";
    return error;
}

// The fields of a core line that the logic check compares, read once per line.
struct CoreFields {
    std::string source;
    std::int32_t sourceValue;
    bool deleteRange;
    std::int32_t targetValue; // read only for a delete range
};

// The error line of the first conflicting ordered pair (j, k), or "" when there is none.
std::string logicError(const LineBuffer& core) {
    std::vector<CoreFields> fields;
    fields.reserve(core.count());
    for (const auto& line : core.lines()) {
        const bool range = isDeleteRange(line);
        std::string source = sourceField(line);
        const std::int32_t value = toInteger(source);
        fields.push_back(
            {std::move(source), value, range, range ? toInteger(targetField(line)) : 0});
    }
    for (std::size_t j = 0; j < fields.size(); ++j) {
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (k == j)
                continue;
            const CoreFields& lineK = fields[k];
            if (lineK.deleteRange && fields[j].sourceValue >= lineK.sourceValue &&
                fields[j].sourceValue <= lineK.targetValue)
                return "Error - RANGE from " + lineK.source + " contains a source in another line";
            if (fields[j].source == lineK.source)
                return "Error - Source " + fields[j].source + " duplicated in another line";
        }
    }
    return {};
}

} // namespace

std::string sourceField(const std::string& line) {
    return trim(columns(line, 1, 3));
}

std::string targetField(const std::string& line) {
    return trim(columns(line, 6, 8));
}

std::string flagField(const std::string& line) {
    return charCount(line) <= 10 ? std::string() : columns(line, 11, 13);
}

bool isDeleteRange(const std::string& line) {
    return flagField(line) == "DEL";
}

std::string transposerPath(const std::string& appFolder, const std::string& name) {
    return joinPath(joinPath(appFolder, "transposer"), name);
}

int ValidateMidiTrans(LineBuffer& memoData, RunLog& log) {
    log.detail("Checking Trans file for Header and Footer...");
    std::size_t footers = 0;
    for (const auto& line : memoData.lines())
        if (beginsWith(line, "END"))
            ++footers;
    if (footers != 1 || !beginsWith(memoData.get(0), "123456789")) {
        log.add("Error - check Header or Footer in Trans file");
        return 0;
    }
    log.detail("Header and Footer OK");

    // The header is the first line and cannot begin with "END", so the footer lies below it.
    memoData.remove(0);
    for (bool footerGone = false; !footerGone;) {
        const std::size_t last = memoData.count() - 1;
        footerGone = beginsWith(memoData.get(last), "END");
        memoData.remove(last);
    }
    log.detail("Clipped bottom comments OK");
    log.detail("Checking Core structure lines...");

    for (std::size_t i = memoData.count(); i-- > 0;) {
        const std::string& line = memoData.get(i);
        if (line.empty()) {
            log.add("Error - Empty lines in core code...");
            return 0;
        }
        if (const std::string error = structureError(line); !error.empty()) {
            log.add(error);
            return 0;
        }
        if (charCount(line) > kCoreWidth)
            memoData.put(i, leftChars(line, kCoreWidth));
    }
    log.detail("Basic Trans file structure OK");
    for (const auto& line : memoData.lines())
        log.detail(line);

    log.detail("Checking Trans file core code logic... ");
    if (const std::string error = logicError(memoData); !error.empty()) {
        log.add(error);
        return 0;
    }
    log.detail("All Checks OK");
    return 1;
}

int LoadMidiTrans(const std::string& appFolder, const std::string& name, LineBuffer& memoData,
                  RunLog& log) {
    memoData.load(transposerPath(appFolder, name));
    return ValidateMidiTrans(memoData, log);
}

} // namespace tonalis
