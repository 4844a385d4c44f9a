/*
 * Lists a folder once and then answers from memory. The constructor splits the entries by
 * `isAscii`: plain names go in lower case into one string with a table of places, the rest become
 * skeletons grouped by length. `sortNames` has to run after the last entry, because `mayHold` does
 * a binary search in that table. Once `unread_` is set, `mayHold` answers true whatever was
 * gathered.
 */
#include "folder_names.h"

#include "files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#endif

namespace fs = std::filesystem;

namespace tonalis {

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(std::string_view name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The name in lower case, each character outside ASCII (a UTF-8 lead byte and the bytes that
// follow it) as one 0x80 byte.
std::string skeleton(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += lower(c);
        else if ((byte & 0xC0) != 0x80)
            out += '\x80';
    }
    return out;
}

} // namespace

FolderNames::FolderNames(const fs::path& folder) {
    auto keep = [this](std::string_view name) {
        if (isAscii(name)) {
            // The start is taken before the name is added: with 10 bytes in `lower_`, "Ab.mid" is
            // kept as (10, 6).
            ascii_.emplace_back(static_cast<std::uint32_t>(lower_.size()),
                                static_cast<std::uint32_t>(name.size()));
            for (char c : name)
                lower_ += lower(c);
        } else {
            std::string shape = skeleton(name);
            others_[shape.size()].push_back(std::move(shape));
        }
    };
#ifdef _WIN32
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
        keep(pathText(it->path().filename()));
    if (ec)
        unread_ = ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory;
    sortNames();
#else
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        // ENOENT and ENOTDIR mean there is no such folder, so the empty tables may answer false;
        // other errors leave its content unknown.
        unread_ = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    for (;;) {
        // `readdir` returns null both at the end and on an error, and leaves `errno` alone at the
        // end, so an older value would look like a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            unread_ = errno != 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            keep(name);
    }
    ::closedir(dir);
    sortNames();
#endif
}

std::string_view FolderNames::lowerName(const std::pair<std::uint32_t, std::uint32_t>& at) const {
    return std::string_view(lower_).substr(at.first, at.second);
}

void FolderNames::sortNames() {
    std::sort(ascii_.begin(), ascii_.end(),
              [this](const auto& a, const auto& b) { return lowerName(a) < lowerName(b); });
}

bool FolderNames::mayHold(std::string_view name) const {
    if (unread_ || !isAscii(name))
        return true;
    std::string key(name);
    for (char& c : key)
        c = lower(c);
    const auto at =
        std::lower_bound(ascii_.begin(), ascii_.end(), key,
                         [this](const auto& a, const std::string& b) { return lowerName(a) < b; });
    if (at != ascii_.end() && lowerName(*at) == key)
        return true;
    // An ASCII key has as many characters as bytes, so its size picks the group. "É1.mid", with É
    // as two bytes, has a skeleton of 6 characters, so the key "e1.mid" is compared with it and
    // matches, the 0x80 standing for the "e".
    const auto sameLength = others_.find(key.size());
    if (sameLength == others_.end())
        return false;
    for (const std::string& shape : sameLength->second) {
        bool matches = true;
        for (std::size_t i = 0; matches && i < key.size(); ++i)
            matches = shape[i] == '\x80' || shape[i] == key[i];
        if (matches)
            return true;
    }
    return false;
}

} // namespace tonalis
