#pragma once
// Reading and writing the command line's whole files (the work itself is the platform layer's:
// whole_files.h), and what it says when that fails.

#include "failure.h"
#include "whole_files.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonalis::cli {

// Reads a whole regular file into `bytes` (reusing its memory). None, or why the file could not
// be read (Missing, NotAFile or Unreadable).
std::optional<Failure> readWholeFile(const std::filesystem::path& path,
                                     std::vector<std::uint8_t>& bytes);

// Writes a file that must not exist yet, whole or not at all, and creates its folder when
// missing. None, or why the file was not written (nothing is left behind then): NoFolder,
// NameTaken, FolderRefused or Unwritable.
std::optional<Failure> writeNewFile(const std::filesystem::path& path, std::string_view bytes);

// A whole file's failure in the command line's words, said after the file's name: the reason
// alone when it could not be read, "cannot create the folder: <reason>", "a file of that name
// exists already; not replaced", "cannot write in the folder: <reason>", "cannot replace:
// <reason>" or "cannot write: <reason>".
std::string wholeFileText(const Failure& failure);

// Replaces the file at `path` (a link: the file it names) whole or not at all: the bytes go to
// a fresh file that then takes the name in one rename. None, or why the file was not replaced
// (Unreplaced; the old file is left as it was then).
std::optional<Failure> replaceFile(const std::filesystem::path& path, std::string_view bytes);

// The same two for bytes that `fill` writes into the fresh file as they come (whole_files.h:
// FileFiller); a file the filler does not keep is neither made nor replaces anything.
std::optional<Failure> writeNewFile(const std::filesystem::path& path, const FileFiller& fill);
std::optional<Failure> replaceFile(const std::filesystem::path& path, const FileFiller& fill);

} // namespace tonalis::cli
