// The byte output's own rules: a discarding output counts what a writer writes and keeps
// nothing, and patches in a file land where they belong however far into the file it starts.

#include "output.h"
#include "smf_writer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <winioctl.h>
#endif

using tonalis::conv::Output;

namespace {

// A format-0 file of `notes` drum notes written through `out`.
void writeNotes(Output& out, int notes) {
    using namespace tonalis::conv;
    SmfWriter writer(out);
    writer.header(0, 96, 1);
    writer.startTrack();
    Event e;
    for (int i = 0; i < notes; ++i) {
        e.time = static_cast<std::uint64_t>(i);
        e.status = static_cast<std::uint8_t>(i % 2 ? 0x89 : 0x99);
        e.data1 = static_cast<std::uint8_t>(i % 128);
        e.data2 = 100;
        writer.event(e, {});
    }
    Event end;
    end.time = static_cast<std::uint64_t>(notes);
    end.kind = EventKind::EndTrack;
    writer.event(end, {});
    writer.finish(1);
}

bool seekTo(std::FILE* f, std::int64_t position) {
#ifdef _WIN32
    return _fseeki64(f, position, SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// Lets the file leave unwritten stretches unstored, where the system needs to be told.
bool sparse(std::FILE* f) {
#ifdef _WIN32
    DWORD returned = 0;
    return DeviceIoControl(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), FSCTL_SET_SPARSE,
                           nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
#else
    (void)f;
    return true;
#endif
}

} // namespace

TEST(Output, DiscardingCountsWhatAWriterWritesAndKeepsNothing) {
    // The larger one is sent out of the buffer before its track's length is patched.
    for (const int notes : {3, 200000}) {
        SCOPED_TRACE(notes);
        Output held;
        writeNotes(held, notes);
        Output discarded{Output::Discard{}};
        EXPECT_TRUE(discarded.canPatch());
        for (int round = 0; round < 2; ++round) { // the second after clear(), counted anew
            discarded.clear();
            writeNotes(discarded, notes);
            EXPECT_TRUE(discarded.flush());
            EXPECT_EQ(discarded.size(), held.memory().size());
            EXPECT_EQ(discarded.error(), "");
        }
    }
}

TEST(Output, PatchesLandWhereTheyBelongInAFileThatStartsFarIn) {
    // Past 4 GiB, where an offset cut to 32 bits would land at 7.
    for (const std::int64_t start : {std::int64_t{3}, (std::int64_t{1} << 32) + 7}) {
        SCOPED_TRACE(start);
        tonalis::testing_support::TempDir t;
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
            std::fopen((t.path() / "far.bin").string().c_str(), "w+b"), &std::fclose);
        ASSERT_NE(file, nullptr);
        if (!sparse(file.get()))
            GTEST_SKIP() << "this file system keeps no sparse files";
        ASSERT_TRUE(seekTo(file.get(), start));
        Output out(file.get());
        ASSERT_TRUE(out.canPatch());
        const std::string first(40000, 'a'), patch = "PATCH", last = "the end";
        out.write(first);
        ASSERT_TRUE(out.flush()); // the patch must seek back into the file
        out.patch(100, patch.data(), patch.size());
        out.write(last);
        ASSERT_TRUE(out.flush()) << out.error();
        ASSERT_EQ(std::fflush(file.get()), 0);

        std::string expected = first + last;
        expected.replace(100, patch.size(), patch);
        std::string got(expected.size() + 1, '\0');
        ASSERT_TRUE(seekTo(file.get(), start));
        got.resize(std::fread(got.data(), 1, got.size(), file.get()));
        EXPECT_EQ(got, expected);
    }
}
