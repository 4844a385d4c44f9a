/*
 * Joins a finding's file name, place and text into one message, adding no newline.
 */
#include "diagnostic.h"

namespace tonalis::conv {

std::string describe(const std::string& fileName, PlaceKind kind, const Diagnostic& d) {
    std::string s = fileName;
    s += kind == PlaceKind::ByteOffset ? ": byte " : ": line ";
    s += std::to_string(d.place);
    s += ": ";
    // Error and Fatal get no label, so their messages look alike.
    if (d.severity == Severity::Warning) {
        s += "warning: ";
    }
    s += d.text;
    return s;
}

} // namespace tonalis::conv
