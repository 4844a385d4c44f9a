#include "files.h"

#include "../support/child_process.h"
#include "../support/fifo_reader.h"
#include "../support/temp_dir.h"
#include "errors.h"
#include "temporary_files.h"
#include "whole_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace tonalis;
using testing_support::inChild;
using testing_support::TempDir;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

void touch(const std::string& path) {
    writeFile(path, "x");
}

Names sorted(Names v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The entries of `all` that begin with `prefix` stand next to each other.
bool contiguous(const Names& all, const std::string& prefix) {
    auto in = [&](const std::string& s) { return s.rfind(prefix, 0) == 0; };
    const auto first = std::find_if(all.begin(), all.end(), in);
    const auto past = std::find_if_not(first, all.end(), in);
    return std::none_of(past, all.end(), in);
}

// Character devices of this system that a test may link to (one that is no device on this
// machine is left out, so the tests never take a plain file for one).
[[maybe_unused]] std::vector<std::string> characterDevices() {
    std::vector<std::string> found;
    for (const char* path : {"/dev/null", "/dev/zero", "/dev/full", "/dev/urandom"}) {
        struct stat st {};
        if (::stat(path, &st) == 0 && S_ISCHR(st.st_mode))
            found.push_back(path);
    }
    return found;
}

} // namespace

// Windows lets only administrators, or anyone in developer mode, make links.
#define SKIP_WITHOUT_LINKS(dir)                                                                    \
    if (!testing_support::canMakeLinks(dir))                                                       \
    GTEST_SKIP() << "this user cannot make symbolic links here"

TEST(Files, ExistenceFollowsLinks) {
    TempDir dir;
    SKIP_WITHOUT_LINKS(dir.path());
    touch(dir / "file");
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(dir / "file", dir / "file-link");
    fs::create_directory_symlink(dir / "folder", dir / "folder-link");
    fs::create_symlink(dir / "missing", dir / "dangling");

    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_TRUE(fileExists(dir / "file-link"));
    EXPECT_FALSE(fileExists(dir / "folder"));
    EXPECT_FALSE(fileExists(dir / "folder-link"));
    EXPECT_FALSE(fileExists(dir / "dangling"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(folderExists(dir / "folder"));
    EXPECT_TRUE(folderExists(dir / "folder-link"));
    EXPECT_FALSE(folderExists(dir / "file"));
    EXPECT_FALSE(folderExists(dir / "dangling"));
    EXPECT_FALSE(folderExists(""));
}

TEST(Files, DeleteFile) {
    TempDir dir;
    touch(dir / "a.csv");
    EXPECT_TRUE(deleteFile(dir / "a.csv"));
    EXPECT_FALSE(fs::exists(dir.path() / "a.csv"));
    EXPECT_FALSE(deleteFile(dir / "a.csv"));
}

TEST(Files, ReadAndWriteKeepBytes) {
    TempDir dir;
    const std::string bytes("a\0\r\n\xFF\x80", 6);
    writeFile(dir / "f", bytes);
    EXPECT_EQ(readFile(dir / "f"), bytes);
    writeFile(dir / "f", "");
    EXPECT_EQ(readFile(dir / "f"), "");
}

constexpr FileReplacement kReplacements[] = {FileReplacement::InOneStep,
                                             FileReplacement::RemovingTheOldFirst};

TEST(Files, WriteReplacesOnlyWhenComplete) {
    for (const FileReplacement how : kReplacements) {
        SCOPED_TRACE(static_cast<int>(how));
        TempDir dir;
        writeFile(dir / "real.txt", "old");
#ifndef _WIN32 // permissions there are a read-only mark only
        fs::permissions(dir.path() / "real.txt", fs::perms::owner_read | fs::perms::owner_write);
#endif
        writeFile(dir / "real.txt", "new", how);
        EXPECT_EQ(readFile(dir / "real.txt"), "new");
#ifndef _WIN32
        EXPECT_EQ(fs::status(dir.path() / "real.txt").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << "a replaced file keeps its permissions";
#endif

        fs::create_directory(dir.path() / "folder");
        EXPECT_THROW(writeFile(dir / "folder", "x", how), FileError);
        EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
        EXPECT_EQ(dir.entries(), (Names{"folder", "real.txt"}))
            << "no temporary file is left behind";
    }
}

TEST(Files, WriteGoesThroughALink) {
    for (const FileReplacement how : kReplacements) {
        SCOPED_TRACE(static_cast<int>(how));
        TempDir dir;
        SKIP_WITHOUT_LINKS(dir.path());
        writeFile(dir / "real.txt", "old");
        fs::create_symlink(dir.path() / "real.txt", dir.path() / "link.txt");
        writeFile(dir / "link.txt", "new", how);
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt")) << "a link is written through";
        EXPECT_EQ(readFile(dir / "real.txt"), "new");
        EXPECT_EQ(dir.entries(), (Names{"link.txt", "real.txt"}));
    }
}

TEST(Files, NonAsciiNames) {
    TempDir dir;
    const std::string name = dir / "Grüße ♪ ï.txt";
    writeFile(name, "x");
    EXPECT_TRUE(fileExists(name));
    EXPECT_EQ(readFile(name), "x");
    EXPECT_EQ(dir.entries(), (Names{"Grüße ♪ ï.txt"}));
    EXPECT_TRUE(deleteFile(name));
}

TEST(Files, ErrorsCarryPathAndReason) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    struct Row {
        std::string path;
        int reason;
        bool write;
        Failure::What what;
    };
    const Row rows[] = {
        {dir / "missing.txt", ENOENT, false, Failure::What::Missing},
        {dir / "folder", EISDIR, false, Failure::What::NotAFile},
        {dir / "no/such/folder.txt", ENOENT, true, Failure::What::Unwritable},
        {dir / "folder", EISDIR, true, Failure::What::Unwritable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        errno = EACCES; // a stale reason must not leak into the message
        try {
            if (row.write)
                writeFile(row.path, "x");
            else
                readFile(row.path);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.path(), row.path);
            EXPECT_EQ(e.failure().what, row.what);
            EXPECT_EQ(e.failure().reason, std::strerror(row.reason));
            EXPECT_NE(what.find(row.path), std::string::npos) << what;
            EXPECT_NE(what.find(std::strerror(row.reason)), std::string::npos) << what;
        }
    }
}

#ifndef _WIN32 // named pipes are POSIX
TEST(Files, ReadRefusesAnythingButARegularFileWithoutBlocking) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "pipe-link");
    Names names = {"pipe", "pipe-link"};
    for (const auto& device : characterDevices()) {
        names.push_back("link-to-" + fs::path(device).filename().string());
        fs::create_symlink(device, dir / names.back());
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        const auto outcome = inChild([&] {
            try {
                readFile(path);
            } catch (const FileError& e) {
                return e.path() == path &&
                       std::string(e.what()).find("Not a regular file") != std::string::npos;
            }
            return false;
        });
        EXPECT_TRUE(outcome.passed) << outcome.what();
    }
}
#endif

#ifndef _WIN32 // named pipes are POSIX
// A pipe or a device is written into, never replaced by a plain file; so is one that a link
// names (the link stays).
TEST(Files, WriteGoesIntoAPipeAndThroughALinkToOne) {
    for (const bool rewrite : {false, true}) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(rewrite ? "rewriteFile" : "writeFile") +
                         (throughLink ? ", through a link" : ""));
            TempDir dir;
            testing_support::FifoReader pipe(dir.path() / "pipe");
            ASSERT_TRUE(pipe.ready());
            if (throughLink)
                fs::create_symlink(dir.path() / "pipe", dir.path() / "link");
            const std::string path = dir / (throughLink ? "link" : "pipe");
            if (rewrite)
                rewriteFile(path, "the bytes");
            else
                writeFile(path, "the bytes");
            EXPECT_EQ(pipe.finish(), "the bytes");
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir.path() / "pipe")));
            EXPECT_EQ(dir.entries(), throughLink ? (Names{"link", "pipe"}) : (Names{"pipe"}));
        }
    }
}
#endif

// A new file is written whole beside nothing of its name, or not at all; its missing folders
// are made. The temporary names are short: a name of 255 bytes, the longest a file may have,
// takes a new file and a replaced one.
TEST(Files, NewFilesAndTheLongestNames) {
    TempDir dir;
    const std::string longest(255, 'n');
    EXPECT_FALSE(writeNewFile(dir / ("a/b/" + longest), "bytes"));
    EXPECT_EQ(readFile(dir / ("a/b/" + longest)), "bytes");
    const auto taken = writeNewFile(dir / ("a/b/" + longest), "other");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->what, Failure::What::NameTaken);
    EXPECT_EQ(taken->file, dir / ("a/b/" + longest));
    EXPECT_EQ(readFile(dir / ("a/b/" + longest)), "bytes");

    writeFile(dir / "file", "x");
    const auto noFolder = writeNewFile(dir / "file/new.mid", "b");
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->what, Failure::What::NoFolder);

    writeFile(dir / longest, "old");
    writeFile(dir / longest, "new");
    EXPECT_EQ(readFile(dir / longest), "new");
    rewriteFile(dir / longest, "newer", FileReplacement::RemovingTheOldFirst);
    EXPECT_EQ(readFile(dir / longest), "newer");
    // Nothing else is left: no temporary file.
    EXPECT_EQ(dir.entries(), (Names{"a", "file", longest}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "a" / "b"), {}), 1);
}

// A file whose bytes come in pieces, the writer seeking back to overwrite some, takes its name
// only when kept and written whole: a file not kept, a failed write or a writer that throws
// leaves nothing (no file, no folder made for it), and an old file stands as it was.
TEST(Files, FilesFilledAsTheyComeAreKeptWholeOrLeaveNothing) {
    TempDir dir;
    auto filler = [](bool keep, std::string error, bool throws) {
        return [=](std::FILE* file) {
            std::fputs("hello world", file);
            std::fseek(file, 0, SEEK_SET);
            std::fputc('J', file);
            std::fseek(file, 0, SEEK_END);
            if (throws)
                throw std::runtime_error("broken");
            return Filled{keep, error};
        };
    };
    writeFile(dir / "old", "old");
    EXPECT_FALSE(writeNewFileFrom(dir / "a/b/new", filler(true, "", false)));
    EXPECT_EQ(readFile(dir / "a/b/new"), "Jello world");
    writeFileFrom(dir / "old", filler(true, "", false));
    EXPECT_EQ(readFile(dir / "old"), "Jello world");
    writeFile(dir / "old", "old");

    const auto taken = writeNewFileFrom(dir / "old", filler(true, "", false));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->what, Failure::What::NameTaken);
    EXPECT_FALSE(writeNewFileFrom(dir / "c/d/new", filler(false, "", false)));
    writeFileFrom(dir / "old", filler(false, "", false));
    const auto failed = writeNewFileFrom(dir / "c/d/new", filler(true, "disk full", false));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->what, Failure::What::Unwritable);
    EXPECT_EQ(failed->reason, "disk full");
    try {
        writeFileFrom(dir / "old", filler(true, "disk full", false));
        ADD_FAILURE() << "no failure";
    } catch (const FileError& e) {
        EXPECT_EQ(e.failure().what, Failure::What::Unwritable);
        EXPECT_EQ(e.failure().reason, "disk full");
    }
    EXPECT_THROW(writeNewFileFrom(dir / "c/d/new", filler(true, "", true)), std::runtime_error);
    EXPECT_THROW(writeFileFrom(dir / "old", filler(true, "", true)), std::runtime_error);

    EXPECT_EQ(readFile(dir / "old"), "old");
    EXPECT_EQ(dir.entries(), (Names{"a", "old"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "a" / "b"), {}), 1);
}

// A temporary file that no process holds any more was left by one that died: the first write
// into its folder removes it. One that its writer holds stays.
TEST(Files, StaleTemporaryFilesGo) {
    TempDir dir;
    const std::string stale = temporaries::name(0x123456789abc);
    std::ofstream(dir.path() / stale) << "left by a process that died";
    fs::path held;
    const int fd = temporaries::createNew(dir.path(), held);
    ASSERT_GE(fd, 0);
    writeFile(dir / "file", "x");
    EXPECT_EQ(dir.entries(), sorted(Names{"file", testing_support::textOf(held.filename())}));
#ifdef _WIN32
    ::_close(fd);
#else
    ::close(fd);
#endif
}

// A working file rewritten often keeps its place: its bytes go over the old ones, longer or
// shorter, through a link to it too; one that is missing is made; nothing else is left beside.
TEST(Files, OverwriteWritesOverTheOldBytes) {
    TempDir dir;
    const std::string file = dir / "run.bat";
    const auto identity = [&] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_ino;
    };
    overwriteFile(file, "a first line\r\n");
    EXPECT_EQ(readFile(file), "a first line\r\n");
    [[maybe_unused]] const auto made = identity();
    for (const char* bytes : {"shorter\r\n", "a line longer than all before it\r\n", ""}) {
        overwriteFile(file, bytes);
        EXPECT_EQ(readFile(file), bytes);
#ifndef _WIN32 // file numbers there are not kept by stat
        EXPECT_EQ(identity(), made);
#endif
    }
    EXPECT_EQ(dir.entries(), (Names{"run.bat"}));
    fs::create_directory(dir.path() / "folder");
    EXPECT_THROW(overwriteFile(dir / "folder", "x"), FileError);
    SKIP_WITHOUT_LINKS(dir.path());
    fs::create_symlink(dir.path() / "run.bat", dir.path() / "link.bat");
    overwriteFile(dir / "link.bat", "through the link");
    EXPECT_EQ(readFile(file), "through the link");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.bat"));
    EXPECT_EQ(dir.entries(), (Names{"folder", "link.bat", "run.bat"}));
}

TEST(Files, RewriteInPlaceWhereTheFolderTakesNoNewFile) {
    // The file may be written, its folder takes no new entry: a replacement through a file
    // beside it fails, the rewrite in place does not. Run as another user when this is root.
#ifdef _WIN32
    GTEST_SKIP() << "folder rights are access lists there: a test user cannot drop them";
#endif
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    writeFile((locked / "setup.txt").string(), "old text that is longer");
    fs::create_symlink(locked / "setup.txt", locked / "link.txt");
    fs::permissions(locked / "setup.txt", fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string file = (locked / "setup.txt").string();
    const std::string link = (locked / "link.txt").string();

    EXPECT_TRUE(
        inChild([&] { return rewriteFile(file, "new"), readFile(file) == "new"; }, 5, true).passed);
    EXPECT_TRUE(
        inChild([&] { return rewriteFile(link, "newer"), readFile(file) == "newer"; }, 5, true)
            .passed);
    // A file that is not there cannot be made in such a folder; writeFile never writes in place.
    EXPECT_TRUE(inChild(
                    [&] {
                        try {
                            rewriteFile((locked / "missing.txt").string(), "x");
                        } catch (const FileError& e) {
                            return std::string(e.what()).find(std::strerror(EACCES)) !=
                                   std::string::npos;
                        }
                        return false;
                    },
                    5, true)
                    .passed);
    EXPECT_TRUE(inChild(
                    [&] {
                        try {
                            writeFile(file, "x");
                        } catch (const FileError&) {
                            return readFile(file) == "newer";
                        }
                        return false;
                    },
                    5, true)
                    .passed);
    EXPECT_EQ(readFile(file), "newer");
    EXPECT_EQ(fs::status(locked / "setup.txt").permissions(), fs::perms::all);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 2);
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(Files, EntryExistsTakesDanglingLinks) {
    TempDir dir;
    SKIP_WITHOUT_LINKS(dir.path());
    fs::create_symlink(dir / "missing", dir / "dangling");
    EXPECT_TRUE(entryExists(dir / "dangling"));
    EXPECT_FALSE(entryExists(dir / "missing"));
    EXPECT_FALSE(entryExists(""));
    touch(dir / "file");
    EXPECT_TRUE(entryExists(dir / "file"));
}

TEST(Files, LetterCaseOfThisFileSystem) {
    // The test folder's file system tells names apart by letter case, except on Windows. An
    // empty folder is probed with a file of its own, which is removed again.
#ifdef _WIN32
    const bool folds = true;
#else
    const bool folds = false;
#endif
    TempDir dir;
    EXPECT_EQ(foldsLetterCase(dir.path().string()), folds);
    EXPECT_TRUE(dir.entries().empty());
    touch(dir / "Song.mid");
    EXPECT_EQ(foldsLetterCase(dir.path().string()), folds);
    EXPECT_EQ(dir.entries(), Names{"Song.mid"});
}

TEST(Files, CurrentDirectoryHasNoTrailingSeparator) {
    EXPECT_EQ(currentDirectory(), fs::current_path().string());
    EXPECT_NE(currentDirectory().back(), '/');
}

class MidiListing : public testing::Test {
protected:
    // top/  a.mid  B.MID  c.Mid.txt  notes.txt  .hidden.mid  folder.mid/  sub/  other/
    //       sub/ d.mid  deep/ e.mId    other/ f.mid    folder.mid/ g.mid
    void SetUp() override {
        top_ = dir_ / "top";
        for (const char* f : {"sub/deep", "other", "folder.mid"})
            fs::create_directories(fs::path(top_) / f);
        for (const char* f : {"a.mid", "B.MID", "c.Mid.txt", "notes.txt", ".hidden.mid",
                              "sub/d.mid", "sub/deep/e.mId", "other/f.mid", "folder.mid/g.mid"})
            touch(top_ + "/" + f);
    }
    TempDir dir_;
    std::string top_;
};

TEST_F(MidiListing, OneFolderNamesWithoutFolders) {
    EXPECT_EQ(sorted(listMidiFiles(top_)), (Names{".hidden.mid", "B.MID", "a.mid"}));
    EXPECT_TRUE(listMidiFiles(dir_ / "missing").empty());
}

TEST_F(MidiListing, RecursiveFullPathsDepthFirst) {
    const Names all = listMidiFilesRecursive(top_);
    EXPECT_EQ(sorted(all), sorted({dir_ / "top/.hidden.mid", dir_ / "top/B.MID", dir_ / "top/a.mid",
                                   dir_ / "top/sub/d.mid", dir_ / "top/sub/deep/e.mId",
                                   dir_ / "top/other/f.mid", dir_ / "top/folder.mid/g.mid"}));
    // A sub-folder's files come together, where the sub-folder stands.
    EXPECT_TRUE(contiguous(all, dir_ / "top/sub/"));
    EXPECT_TRUE(contiguous(all, dir_ / "top/other/"));
    EXPECT_TRUE(contiguous(all, dir_ / "top/folder.mid/"));
}

TEST_F(MidiListing, Links) {
    SKIP_WITHOUT_LINKS(dir_.path());
    touch(dir_ / "outside.mid");
    fs::create_directories(dir_.path() / "elsewhere");
    touch(dir_ / "elsewhere/h.mid");
    fs::create_symlink(dir_ / "outside.mid", top_ + "/linked.mid");
    fs::create_directory_symlink(dir_ / "elsewhere", top_ + "/linked-folder.mid");
    fs::create_directory_symlink(top_, top_ + "/sub/loop");

    // A link to a file is listed; a link to a folder is a folder: skipped, and never entered,
    // so a link back up the tree cannot make the listing endless.
    EXPECT_EQ(sorted(listMidiFiles(top_)), (Names{".hidden.mid", "B.MID", "a.mid", "linked.mid"}));
    const Names all = listMidiFilesRecursive(top_);
    EXPECT_EQ(all.size(), 8u);
    EXPECT_NE(std::find(all.begin(), all.end(), dir_ / "top/linked.mid"), all.end());
}

#ifndef _WIN32 // named pipes are POSIX
TEST_F(MidiListing, RegularFilesOnly) {
    // A pipe, or a link to a device, named like a MIDI file is no source: a converter reading
    // it would wait for ever.
    ASSERT_EQ(::mkfifo((top_ + "/pipe.mid").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((top_ + "/sub/pipe.MID").c_str(), 0600), 0);
    for (const auto& device : characterDevices())
        fs::create_symlink(device, top_ + "/" + fs::path(device).filename().string() + ".mid");
    fs::create_symlink(top_ + "/pipe.mid", top_ + "/sub/pipe-link.mid");
    EXPECT_EQ(sorted(listMidiFiles(top_)), (Names{".hidden.mid", "B.MID", "a.mid"}));
    EXPECT_EQ(
        sorted(listMidiFilesRecursive(top_)),
        sorted({top_ + "/.hidden.mid", top_ + "/B.MID", top_ + "/a.mid", top_ + "/sub/d.mid",
                top_ + "/sub/deep/e.mId", top_ + "/other/f.mid", top_ + "/folder.mid/g.mid"}));
}
#endif
