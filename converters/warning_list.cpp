/*
 * Folds repeated warnings into one entry per code, with add doing the counting and take writing
 * the counts into the texts.
 */
#include "warning_list.h"

namespace tonalis::conv {

void WarningList::add(Code code, std::uint64_t place, std::string text) {
    const auto c = static_cast<std::size_t>(code);
    if (repeats_[c]++ == 0) {
        index_[c] = list_.size();
        list_.push_back({code, Severity::Warning, place, std::move(text)});
    }
}

std::vector<Diagnostic> WarningList::take() {
    for (std::size_t c = 0; c < kCodes; ++c) {
        if (repeats_[c] > 1) {
            // Three adds of one code give " (and 2 more)".
            list_[index_[c]].text += " (and " + std::to_string(repeats_[c] - 1) + " more)";
        }
    }
    repeats_.fill(0);
    return std::move(list_);
}

} // namespace tonalis::conv
