/*
 * Completes file names with a default extension and plays back scripted dialogs. Each open, folder
 * or save request uses up the front of its own answer queue, and an empty queue counts as cancel.
 */
#include "dialogs.h"

#include "paths.h"

namespace tonalis {

std::string withDefaultExtension(const std::string& path, const std::string& defaultExt) {
    const std::string name = fileNamePart(path);
    // A dot anywhere in the name counts as an extension: "My.Macro" stays, "Song" with "mid" or
    // ".mid" becomes "Song.mid".
    if (defaultExt.empty() || name.find('.') != std::string::npos)
        return path;
    return path + (defaultExt.front() == '.' ? defaultExt : "." + defaultExt);
}

void ScriptedDialogs::messageBox(BoxKind kind, const std::string& text) {
    boxes.push_back({kind, text});
}

std::optional<std::string> ScriptedDialogs::openFile(const std::string& filter,
                                                     const std::string&) {
    openFilters.push_back(filter);
    if (openAnswers.empty())
        return std::nullopt;
    auto answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::pickFolder() {
    if (folderAnswers.empty())
        return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::saveFile(SaveDialogState& state) {
    // Copied before fileName is overwritten, so the record shows what was proposed.
    saveRequests.push_back(state);
    if (saveAnswers.empty() || !saveAnswers.front()) {
        // A scripted cancel is used up too, and state stays unchanged.
        if (!saveAnswers.empty())
            saveAnswers.pop_front();
        return false;
    }
    state.fileName = withDefaultExtension(*saveAnswers.front(), state.defaultExt);
    saveAnswers.pop_front();
    return true;
}

} // namespace tonalis
