#pragma once
// "Did you mean ...?" for a word the command line does not know.

#include <string>
#include <vector>

namespace tonalis::cli {

// The candidate nearest to `word` (fewest letters inserted, removed, replaced or swapped; a
// candidate that starts with the word counts as near), or "" when none is near enough to be
// what was meant. The first of equally near candidates wins.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates);

} // namespace tonalis::cli
