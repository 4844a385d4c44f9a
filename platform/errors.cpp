/*
 * Builds the message texts of the two exception types.
 */
#include "errors.h"

namespace tonalis {

// The base is initialised before failure_, so the text is made before failure is moved from.
FileError::FileError(Failure failure)
    : std::runtime_error(fileErrorText(failure.file, failure.reason)),
      failure_(std::move(failure)) {}

std::string fileErrorText(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + path + "\". " + reason;
}

ConvertError::ConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

} // namespace tonalis
