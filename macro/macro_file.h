#pragma once
// The Studio One macro file: its first two lines, its bytes, where it is saved and how.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Macro title="T" group="G" description="D">
//   ...command elements of the passes...
//   </Macro>
//
// The file is UTF-8 without a byte-order mark, every line followed by CR LF, the last too.

#include "line_buffer.h"
#include "paths.h"

#include <functional>
#include <string>
#include <string_view>

namespace tonalis {

inline constexpr std::string_view kMacroExtension = ".studioonemacro";

std::string xmlDeclaration();

// The text fit for a value in double quotes, for any bytes: "&", "<", ">", '"', tab, line feed
// and carriage return become character references; characters that XML 1.0 does not allow
// (other control characters, U+FFFE, U+FFFF) and bytes that are not UTF-8 are left out.
std::string escapeAttribute(std::string_view text);

// The opening element, each value escaped.
std::string macroOpening(std::string_view title, std::string_view group,
                         std::string_view description);

// The environment variable that holds the user's home folder: HOMEPATH on Windows (without its
// drive), HOME elsewhere.
std::string homeVariable(PathStyle style = kNativeStyle);

// The user's Studio One macro folder from the value of homeVariable(style):
// "C:" + value + "\Documents\Studio One\Macros" on Windows (the drive is always C:),
// value + "/Documents/Studio One/Macros" elsewhere. An empty value leaves the rest as it is.
std::string macroFolder(const std::string& home, PathStyle style = kNativeStyle);

// The folder the macro's save dialog opens in. On Windows always macroFolder(home). Elsewhere
// the DAW may not be installed, so its macro folder may be missing: then the first of
// home + "/Documents" and home that `isFolder` finds, and macroFolder(home) when neither is.
std::string macroSaveFolder(const std::string& home,
                            const std::function<bool(const std::string&)>& isFolder,
                            PathStyle style = kNativeStyle);

// The file name the save dialog proposes for a macro titled `title`: the title itself, with
// every character that cannot stand in a file name of this platform replaced by "_" ("/" and
// NUL; on Windows also \ : * ? " < > | and control characters), and a title made of dots
// alone ("." or "..", which name folders) written with "_" for each dot. Blanks, "&", leading
// dots and non-ASCII letters stay as typed.
std::string macroFileName(std::string_view title, PathStyle style = kNativeStyle);

// The file name (no folder) that a save dialog holding `proposed` saves to when confirmed as
// it stands: the macro extension added when the name has none.
std::string proposedMacroName(const std::string& proposed, PathStyle style = kNativeStyle);

// The bytes of the macro file.
std::string macroFileBytes(const LineBuffer& macro);

// Writes the macro file at `path`, replacing an existing file. The bytes go to a temporary file
// beside it, which is renamed over `path` only once complete, so a failed save leaves no
// half-written macro and an earlier file untouched. Throws FileError.
void saveMacroFile(const std::string& path, const LineBuffer& macro);

} // namespace tonalis
