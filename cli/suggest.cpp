#include "suggest.h"

#include <algorithm>

namespace tonalis::cli {

namespace {

// Letters inserted, removed, replaced, or two neighbours swapped (optimal string alignment).
std::size_t distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The dashes in front of an option name do not count as letters of it.
std::string bare(const std::string& s) {
    return s.substr(std::min(s.find_first_not_of('-'), s.size()));
}

} // namespace

std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string w = bare(word);
    if (w.empty())
        return {};
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        const std::string c = bare(candidate);
        // A beginning ("--rec") is as good as one slip.
        const std::size_t d = c.size() > w.size() && c.compare(0, w.size(), w) == 0 && w.size() >= 2
                                  ? 1
                                  : distance(w, c);
        if (best.empty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // About one slip in three letters, and at least one; none in a word of one or two.
    const std::size_t allowed = w.size() < 3 ? 0 : std::max<std::size_t>(1, w.size() / 3);
    return bestDistance <= allowed ? best : std::string();
}

} // namespace tonalis::cli
