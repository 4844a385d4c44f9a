#pragma once
// Message boxes and file dialogs, as the logic asks for them. The window supplies a Qt
// implementation; tests supply ScriptedDialogs, which records boxes and answers dialogs.
// In box texts "\r" stands for a line break.

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tonalis {

enum class BoxKind { Error, Warning };

struct SaveDialogState {
    std::string title;
    std::string filter;     // e.g. "Studio One Macro|*.studioonemacro"
    std::string defaultExt; // ".studioonemacro": added to a name given without extension
    std::string initialDir;
    std::string fileName; // proposed name; after a confirmed save the chosen full path
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void messageBox(BoxKind kind, const std::string& text) = 0;
    // A file to open, as a full path; none when cancelled.
    virtual std::optional<std::string> openFile(const std::string& filter,
                                                const std::string& defaultExt) = 0;
    // A folder, as a full path; none when cancelled.
    virtual std::optional<std::string> pickFolder() = 0;
    // True when confirmed; then state.fileName holds the chosen full path.
    virtual bool saveFile(SaveDialogState& state) = 0;
};

// Adds the default extension to a file name that has none.
std::string withDefaultExtension(const std::string& path, const std::string& defaultExt);

class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        BoxKind kind;
        std::string text;
    };
    std::vector<Box> boxes;
    std::deque<std::optional<std::string>> openAnswers;   // next answers of openFile
    std::deque<std::optional<std::string>> folderAnswers; // next answers of pickFolder
    std::deque<std::optional<std::string>> saveAnswers;   // chosen paths; none = cancel
    std::vector<SaveDialogState> saveRequests;            // what each save dialog was shown
    std::vector<std::string> openFilters;

    void messageBox(BoxKind kind, const std::string& text) override;
    std::optional<std::string> openFile(const std::string& filter,
                                        const std::string& defaultExt) override;
    std::optional<std::string> pickFolder() override;
    bool saveFile(SaveDialogState& state) override;
};

} // namespace tonalis
