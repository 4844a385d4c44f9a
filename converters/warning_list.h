#pragma once
// Collects warnings, keeping the first of each code with its place and counting the rest,
// so that a damaged file cannot flood the error stream.

#include "diagnostic.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tonalis::conv {

class WarningList {
public:
    void add(Code code, std::uint64_t place, std::string text);
    // The warnings in the order of their first occurrence, each with " (and N more)" when
    // it was repeated.
    std::vector<Diagnostic> take();

private:
    static constexpr auto kCodes = static_cast<std::size_t>(Code::Count);
    std::vector<Diagnostic> list_;
    std::array<std::size_t, kCodes> repeats_{};
    std::array<std::size_t, kCodes> index_{};
};

} // namespace tonalis::conv
