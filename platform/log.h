#pragma once
// The run log: lines that a run reports. Verbose lines are added only while the window's
// "Display all messages" switch is on.

#include "line_buffer.h"

#include <functional>
#include <string>

namespace tonalis {

class RunLog {
public:
    // Appends to `lines`; `onLine` (optional) hears every line added, e.g. to show it.
    explicit RunLog(LineBuffer& lines, bool verbose = false,
                    std::function<void(const std::string&)> onLine = {})
        : lines_(lines), verbose_(verbose), onLine_(std::move(onLine)) {}

    void add(const std::string& line);
    void detail(const std::string& line) {
        if (verbose_)
            add(line);
    }
    bool verbose() const { return verbose_; }
    void setVerbose(bool on) { verbose_ = on; }
    void clear();
    LineBuffer& lines() { return lines_; }

private:
    LineBuffer& lines_;
    bool verbose_;
    std::function<void(const std::string&)> onLine_;
};

} // namespace tonalis
