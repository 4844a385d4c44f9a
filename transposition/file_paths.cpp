/*
 * Derives one file's input and output paths from the page's choices and its list entry;
 * DoTargetChecks calls this for the whole run first, so clashing outputs are found before any
 * conversion.
 */
#include "file_paths.h"

#include "paths.h"

namespace tonalis {

FilePaths pathsForFile(const PageOne& page, const std::string& entry) {
    FilePaths p;
    p.targetFolder = page.Edit2;
    switch (sourceMode(page)) {
    case SourceMode::SingleFile:
        p.SourceFileName = fileNamePart(page.Edit1);
        p.BaseName = baseName(p.SourceFileName);
        p.inputPath = page.Edit1;
        break;
    case SourceMode::Folder:
        p.BaseName = baseName(entry);
        p.inputPath = joinPath(page.Edit1, entry);
        break;
    case SourceMode::FolderWithSubFolders: {
        // With "/" as separator, "/in/a/tune.mid" gives the stem "/in/a/tune", hence BaseName
        // "tune" and, with RadioButton4 set, target folder "/in/a".
        const std::string stem = dropLastChars(entry, 4);
        const std::size_t at = stem.rfind(separator());
        if (at == std::string::npos) {
            p.BaseName = stem;
        } else {
            p.BaseName = stem.substr(at + 1);
            if (page.RadioButton4) {
                // A file directly in the root keeps the root as its folder.
                p.targetFolder = stem.substr(0, at == 0 ? 1 : at);
                p.targetFolderIsEntrys = true;
            }
        }
        p.inputPath = entry;
        break;
    }
    }
    p.CsvPath = joinPath(p.targetFolder, p.BaseName + page.Edit3 + ".csv");
    // The four characters dropped are the ".csv" just appended, so dots in BaseName or Edit3
    // survive.
    p.midiPath = dropLastChars(p.CsvPath, 4) + ".mid";
    return p;
}

} // namespace tonalis
