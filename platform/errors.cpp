#include "errors.h"

namespace tonalis {

FileError::FileError(std::string path, const std::string& reason)
    : std::runtime_error("Cannot open file \"" + path + "\". " + reason), path_(std::move(path)) {}

ConvertError::ConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

} // namespace tonalis
