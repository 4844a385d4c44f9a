#pragma once
// Errors that the program's handlers do not check themselves. They travel up to the
// edge of the event handler, where the window shows their text in the default error box.

#include "failure.h"

#include <stdexcept>
#include <string>

namespace tonalis {

// A file that cannot be opened, read, created or written, and the failure that says so. Its
// text is fileErrorText of the failure's file and reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(Failure failure);
    const std::string& path() const { return failure_.file; }
    const std::string& reason() const { return failure_.reason; } // the system's reason alone
    const Failure& failure() const { return failure_; }

private:
    Failure failure_;
};

// "Cannot open file "<path>". <reason>"
std::string fileErrorText(const std::string& path, const std::string& reason);

// A text handed to the integer conversion that fails the integer test.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text);
};

} // namespace tonalis
