#pragma once
// Message boxes and file dialogs of the window, on Qt: QMessageBox and QFileDialog.

#include "dialogs.h"

#include <QString>

namespace tonalis {

// A box text as shown: every "\r" becomes a line break; blanks are kept.
QString boxText(const std::string& text);

// "Midi files|*.mid" (description|pattern pairs) as a Qt name filter: "Midi files (*.mid)".
QString nameFilter(const std::string& filter);

class QtDialogs : public Dialogs {
public:
    void messageBox(BoxKind kind, const std::string& text) override;
    std::optional<std::string> openFile(const std::string& filter,
                                        const std::string& defaultExt) override;
    std::optional<std::string> pickFolder() override;
    bool saveFile(SaveDialogState& state) override;
};

} // namespace tonalis
