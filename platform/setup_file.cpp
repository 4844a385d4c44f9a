#include "setup_file.h"

#include "files.h"
#include "text.h"

namespace tonalis {

namespace {

constexpr const char* kPage1Open = "<MIDIFILE>";
constexpr const char* kPage1Close = "<MIDIFILE\\>";
constexpr const char* kPage2Open = "<MACRO>";
constexpr const char* kPage2Close = "<MACRO\\>";
constexpr const char* kLastUsed = "<LASTM>";

} // namespace

SetupLists readSetupLines(const LineBuffer& lines) {
    enum class State { Outside, Page1, Page2 };
    SetupLists out;
    State state = State::Outside;
    // Every marker test runs on every line, in this order: the last match decides.
    for (const auto& line : lines.lines()) {
        if (containsText(line, kPage1Open))
            state = State::Page1;
        if (containsText(line, kPage1Close))
            state = State::Outside;
        if (containsText(line, kPage2Open))
            state = State::Page2;
        if (containsText(line, kPage2Close))
            state = State::Outside;
        if (state == State::Page1 && line != kPage1Open)
            out.page1Items.push_back(line);
        if (state == State::Page2 && line != kPage2Open)
            out.page2Items.push_back(line);
    }
    for (const auto& line : lines.lines())
        if (containsText(line, kLastUsed))
            out.lastUsed = replaceAllText(line, kLastUsed, "");
    return out;
}

SetupLists ReadSetupFile(const std::string& path, LineBuffer& memoView) {
    memoView.load(path);
    return readSetupLines(memoView);
}

void replaceLastUsed(LineBuffer& lines, const std::string& text) {
    for (std::size_t i = 0; i < lines.count(); ++i)
        if (containsText(lines.get(i), kLastUsed))
            lines.put(i, std::string(kLastUsed) + text);
}

void RecordLastUsed(const std::string& path, const std::string& text, LineBuffer& memoView) {
    memoView.load(path);
    replaceLastUsed(memoView, text);
    // Where the folder takes no new file but the file may be written, it is rewritten in place.
    rewriteFile(path, memoView.encoded());
    memoView.clear();
}

} // namespace tonalis
