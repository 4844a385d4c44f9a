#include "log.h"

namespace tonalis {

void RunLog::add(const std::string& line) {
    lines_.add(line);
    if (onLine_)
        onLine_(line);
}

void RunLog::clear() {
    lines_.clear();
    if (onClear_)
        onClear_();
}

} // namespace tonalis
