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

// Why a core line fails the structure check, or "" when both fields are valid. Each finding
// replaces the one before, so a faulty target is reported over a faulty source.
std::string structureError(const std::string& line) {
    const std::string source = sourceField(line);
    const std::string target = targetField(line);
    std::string error;
    if (const auto value = parseInteger(source); !value)
        error = "Source " + source + " is not an Integer...";
    else if (!isNote(*value))
        error = "Source " + source + " out of index...";
    if (const auto value = parseInteger(target); !value)
        error = "Target " + target + " is not an Integer...";
    else if (!isNote(*value))
        error = "Target " + target + " out of index...";
    return error;
}

// Core lines stand in the file below the header: core line i (from 0) is line i + 2.
std::uint64_t fileLine(std::size_t coreIndex) {
    return static_cast<std::uint64_t>(coreIndex) + 2;
}

Failure invalid(std::string reason, std::optional<std::uint64_t> line) {
    Failure f;
    f.what = Failure::What::Invalid;
    f.reason = std::move(reason);
    f.line = line;
    return f;
}

// The fields of a core line that the logic check compares, read once per line.
struct CoreFields {
    std::string source;
    std::int32_t sourceValue;
    bool deleteRange;
    std::int32_t targetValue; // read only for a delete range
};

// The first conflicting ordered pair (j, k), at the line the reason names: the delete range k
// that holds the source of j, or the line j whose source k repeats.
std::optional<Failure> logicError(const LineBuffer& core) {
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
                return invalid("RANGE from " + lineK.source + " contains a source in another line",
                               fileLine(k));
            if (fields[j].source == lineK.source)
                return invalid("Source " + fields[j].source + " duplicated in another line",
                               fileLine(j));
        }
    }
    return std::nullopt;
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

std::optional<Failure> checkMidiTrans(LineBuffer& memoData, RunLog& log) {
    log.detail("Checking Trans file for Header and Footer...");
    std::size_t footers = 0;
    std::optional<std::uint64_t> secondFooter;
    for (std::size_t i = 0; i < memoData.count(); ++i) {
        if (beginsWith(memoData.get(i), "END") && ++footers == 2)
            secondFooter = static_cast<std::uint64_t>(i) + 1;
    }
    if (footers != 1 || !beginsWith(memoData.get(0), "123456789")) {
        const bool headerWrong = memoData.count() != 0 && !beginsWith(memoData.get(0), "123456789");
        return invalid("check Header or Footer in Trans file",
                       headerWrong ? std::optional<std::uint64_t>(1) : secondFooter);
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
        if (line.empty())
            return invalid("Empty lines in core code...", fileLine(i));
        if (std::string error = structureError(line); !error.empty())
            return invalid(std::move(error), fileLine(i));
        if (charCount(line) > kCoreWidth)
            memoData.put(i, leftChars(line, kCoreWidth));
    }
    log.detail("Basic Trans file structure OK");
    for (const auto& line : memoData.lines())
        log.detail(line);

    log.detail("Checking Trans file core code logic... ");
    if (auto failure = logicError(memoData))
        return failure;
    log.detail("All Checks OK");
    return std::nullopt;
}

std::string logLine(const Failure& failure) {
    return "Error - " + failure.reason;
}

int ValidateMidiTrans(LineBuffer& memoData, RunLog& log) {
    if (const auto failure = checkMidiTrans(memoData, log)) {
        log.add(logLine(*failure));
        return 0;
    }
    return 1;
}

int LoadMidiTrans(const std::string& appFolder, const std::string& name, LineBuffer& memoData,
                  RunLog& log) {
    memoData.load(transposerPath(appFolder, name));
    return ValidateMidiTrans(memoData, log);
}

} // namespace tonalis
