#include "errors.h"

namespace tonalis {

FileError::FileError(std::string path, std::string reason)
    : std::runtime_error(fileErrorText(path, reason)), path_(std::move(path)),
      reason_(std::move(reason)) {}

std::string fileErrorText(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

ConvertError::ConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

} // namespace tonalis
