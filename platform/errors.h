#pragma once
// Errors that the program's handlers do not check themselves. They travel up to the
// edge of the event handler, where the window shows their text in the default error box.

#include <stdexcept>
#include <string>

namespace tonalis {

// A file that cannot be opened, read, created or written. Its text is fileErrorText.
class FileError : public std::runtime_error {
public:
    FileError(std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; } // the system's reason alone

private:
    std::string path_;
    std::string reason_;
};

// "Cannot open file "<path>". <reason>"
std::string fileErrorText(const std::string& path, const std::string& reason);

// A text handed to the integer conversion that fails the integer test.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text);
};

} // namespace tonalis
