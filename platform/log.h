#pragma once
// The run log: lines that a run reports. Verbose lines are added only while the window's
// "Display all messages" switch is on.

#include "line_buffer.h"

#include <functional>
#include <string>

namespace tonalis {

class RunLog {
public:
    // Appends to `lines`; `onLine` and `onClear` (optional) hear every line added and every
    // clearing, so a window can show the log as it grows.
    explicit RunLog(LineBuffer& lines, bool verbose = false,
                    std::function<void(const std::string&)> onLine = {},
                    std::function<void()> onClear = {})
        : lines_(lines), verbose_(verbose), onLine_(std::move(onLine)),
          onClear_(std::move(onClear)) {}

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
    std::function<void()> onClear_;
};

} // namespace tonalis
