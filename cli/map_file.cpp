#include "map_file.h"

#include "errors.h"
#include "log.h"
#include "text.h"
#include "trans_file.h"

#include <filesystem>

namespace tonalis::cli {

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
    error = lines.count() ? lines.lines().back() : "not a valid transposer file";
    return false;
}

} // namespace tonalis::cli
