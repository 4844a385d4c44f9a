/*
 * Remaps planned files on several threads and hands back one result per file, in the order of the
 * plan. For each file remapFile reads the source into the thread's scratch space and remaps it
 * either into memory or, when it is large, straight into the new file; remapBytes does the
 * conversion for both and sets the status that decides whether a new file is kept. Failures travel
 * as values in the result, and runRemap turns exceptions into such results, so one bad file does
 * not stop the others.
 */
#include "remap_run.h"

#include "diagnostic.h"
#include "new_file.h"
#include "output.h"
#include "smf_reader.h"
#include "smf_writer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace tonalis::cli {

namespace {

// The non-zero counts of the remapped channels.
std::vector<NoteCount> nonZero(const NoteCounts& counts, ChannelMask channels) {
    std::vector<NoteCount> out;
    for (std::size_t c = 0; c < counts.size(); ++c) {
        // Bit c stands for the channel counted from 0, so channel 10 is bit 9.
        if ((channels >> c & 1u) == 0)
            continue;
        const auto& row = counts[c];
        // Looks at four counts at a time to pass quickly over empty stretches, which needs a row
        // length divisible by 4. With a count at note 38 alone, the group 36 to 39 is opened and
        // one entry comes out.
        for (std::size_t n = 0; n < row.size(); n += 4) {
            if ((row[n] | row[n + 1] | row[n + 2] | row[n + 3]) == 0)
                continue;
            for (std::size_t k = n; k < n + 4; ++k)
                if (row[k] != 0)
                    out.push_back(
                        {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(k), row[k]});
        }
    }
    return out;
}

} // namespace

FileResult failed(Failure::What what, std::string reason) {
    FileResult result;
    result.failure.emplace();
    result.failure->what = what;
    result.failure->reason = std::move(reason);
    return result;
}

// The texts for a new file begin with failure.file, so that field must be filled for them; those
// for a source leave naming the file to the caller.
std::string failureText(const Failure& failure) {
    switch (failure.what) {
    case Failure::What::Missing:
    case Failure::What::NotAFile:
    case Failure::What::Unreadable:
        return "cannot read: " + failure.reason;
    case Failure::What::Invalid:
        return failure.byte ? "byte " + std::to_string(*failure.byte) + ": " + failure.reason
                            : failure.reason;
    case Failure::What::Unwritable:
    case Failure::What::NameTaken:
    case Failure::What::FolderRefused:
    case Failure::What::NoFolder:
    case Failure::What::Unreplaced:
        return failure.file + ": " + wholeFileText(failure);
    case Failure::What::Unexpected:
        break;
    }
    return failure.reason;
}

// Builds the note table on every call; for many files, build it once and use the overload below.
FileResult remapBytes(std::span<const std::uint8_t> file, const NoteRules& rules,
                      ChannelMask channels, conv::Output& out) {
    return remapBytes(file, noteTable(rules, channels), channels, out);
}

// Bytes may already be in `out` when the result is Failed or Unchanged, so the caller must go by
// the status before keeping them. A write error of the MIDI format becomes a failed result, while
// other exceptions pass through.
FileResult remapBytes(std::span<const std::uint8_t> file, const conv::NoteTable& table,
                      ChannelMask channels, conv::Output& out) {
    NoteRemapper remapper(out, table, channels);
    conv::SmfReadStatus read;
    try {
        read = remapper.run(file);
    } catch (const conv::SmfWriteError& e) {
        return failed(Failure::What::Invalid,
                      std::string("cannot be written as a MIDI file: ") + e.what());
    }
    FileResult result;
    for (const conv::Diagnostic& w : read.warnings)
        result.warnings.push_back("byte " + std::to_string(w.place) + ": " + w.text);
    if (read.error) {
        // A fresh result leaves out counts from a file that was read only in part; the warnings
        // gathered before the error are carried over.
        FileResult damaged = failed(Failure::What::Invalid, read.error->text);
        damaged.failure->byte = read.error->place;
        damaged.warnings = std::move(result.warnings);
        return damaged;
    }
    result.damaged = !result.warnings.empty();
    result.changes = remapper.changes();
    result.notes = nonZero(remapper.allNotes(), channels);
    result.keyPressure = nonZero(remapper.allKeyPressure(), channels);
    result.otherChannels = remapper.otherChannels();
    // The status rests on the remapper's count of changes, not on a comparison of bytes.
    if (result.changes == 0) {
        result.status = FileStatus::Unchanged;
        return result;
    }
    result.status = FileStatus::Written;
    return result;
}

std::string damageText(const FileResult& result) {
    std::string text;
    for (const std::string& w : result.warnings)
        text += (text.empty() ? "" : " | ") + w;
    return text;
}

std::string fileMessage(const FileResult& result) {
    if (result.status == FileStatus::Failed)
        return result.failure ? failureText(*result.failure) : std::string();
    return result.damaged ? "damaged, read around: " + damageText(result) : std::string();
}

// Returns true when it turned the result into a failure. Warnings, counts and the damaged flag
// stay, so the totals still list the file as damaged.
bool failIfStrict(FileResult& result, bool strict) {
    if (!result.damaged || !strict)
        return false;
    result.status = FileStatus::Failed;
    result.failure =
        failed(Failure::What::Invalid, "damaged, not written (--strict): " + damageText(result))
            .failure;
    return true;
}

namespace {

// Writes a file's new file, whole bytes or filled as they come: over the file there with
// --overwrite, else as a file that must not exist.
template <typename Content>
std::optional<Failure> writeOutput(const PlannedFile& file, const Content& content) {
    return file.action == OutputAction::Replace ? replaceFile(file.output, content)
                                                : writeNewFile(file.output, content);
}

// A file whose new file could not be written failed, and replaced nothing.
void failIfUnwritten(FileResult& result, std::optional<Failure> unwritten) {
    // No failure leaves the result as it was, which lets callers pass the outcome of a write
    // straight in.
    if (!unwritten)
        return;
    result.status = FileStatus::Failed;
    result.replaced = false;
    result.failure = std::move(unwritten);
}

// A file's remap into memory, written in one go when a note changed; a dry run's into nothing.
FileResult remapHeld(const PlannedFile& file, const RemapSettings& settings, Scratch& scratch) {
    conv::Output& out = settings.dryRun ? scratch.discarded : scratch.output;
    // The scratch space serves one file after another, so the bytes of the file before must go
    // first.
    out.clear();
    // Room for a new file about the size of its source at once: growing on the way would
    // copy what is written and hold both copies for a moment.
    if (!settings.dryRun)
        out.room(scratch.input.size() + 4096);
    FileResult result = remapBytes(scratch.input, scratch.table, settings.channels, out);
    if (failIfStrict(result, settings.strict)) {
        result.failure->file = shown(file.source);
        return result;
    }
    // Set in a dry run too, where it means that a file would be replaced. It has to come before
    // the write, because failIfUnwritten takes it back.
    result.replaced = result.status == FileStatus::Written && file.action == OutputAction::Replace;
    if (result.status == FileStatus::Written && !settings.dryRun)
        failIfUnwritten(result, writeOutput(file, scratch.output.memory()));
    return result;
}

// A large file's remap written into the new file as it comes, instead of whole into memory
// first: the new file takes its name only when it is written (a note changed, and the strict
// rule did not refuse it), else it is left without one.
FileResult remapStreamed(const PlannedFile& file, const RemapSettings& settings, Scratch& scratch) {
    FileResult result;
    bool remapped = false;
    // Runs inside writeOutput once the new file is open, and leaves its findings in `result` and
    // `remapped`.
    const FileFiller fill = [&](std::FILE* into) {
        remapped = true;
        conv::Output out(into);
        result = remapBytes(scratch.input, scratch.table, settings.channels, out);
        if (failIfStrict(result, settings.strict))
            result.failure->file = shown(file.source);
        Filled filled;
        filled.keep = result.status == FileStatus::Written;
        // Bytes still in the buffer can fail to be written, so the flush comes before the file is
        // reported as good; a file that is not kept needs none.
        if (filled.keep && !out.flush())
            filled.error = out.error();
        return filled;
    };
    auto unwritten = writeOutput(file, fill);
    // If the filler never ran, nothing is known about the file yet. Remapping in memory still
    // finds an unchanged file unchanged, even where its folder takes no new file.
    if (unwritten && !remapped) // no new file could be begun: held, it fails only when written
        return remapHeld(file, settings, scratch);
    result.replaced = result.status == FileStatus::Written && file.action == OutputAction::Replace;
    failIfUnwritten(result, std::move(unwritten));
    return result;
}

} // namespace

FileResult remapFile(const PlannedFile& file, const RemapSettings& settings, Scratch& scratch) {
    if (file.action == OutputAction::Skip || file.action == OutputAction::Earlier ||
        file.action == OutputAction::Refused) {
        FileResult untouched;
        untouched.status =
            file.action == OutputAction::Refused ? FileStatus::Refused : FileStatus::Skipped;
        return untouched;
    }
    // A returned failure means the source could not be read; otherwise the scratch input now holds
    // the whole file.
    if (auto unread = readWholeFile(file.source, scratch.input)) {
        FileResult result;
        result.failure = std::move(unread);
        return result;
    }
    // A dry run takes the held way at any size, since the streamed way would begin a new file.
    if (!settings.dryRun && scratch.input.size() >= scratch.streamedFrom)
        return remapStreamed(file, settings, scratch);
    return remapHeld(file, settings, scratch);
}

// Each result goes to the slot of its file, so the list matches `files` index by index.
std::vector<FileResult> runRemap(const PlannedFiles& files, const RemapSettings& settings,
                                 const std::function<void(std::size_t done)>& progress) {
    std::vector<FileResult> results(files.size());
    runRemap(
        files, settings,
        [&](std::size_t index, FileResult&& result) { results[index] = std::move(result); },
        progress);
    return results;
}

// `finished` is called under a lock, one file at a time and in plan order, from whichever thread
// closes the gap. It must not throw, as it runs outside the try below, and a slow one holds up the
// other threads.
void runRemap(const PlannedFiles& files, const RemapSettings& settings,
              const FinishedFile& finished, const std::function<void(std::size_t done)>& progress) {
    // Results done before an earlier file wait here until it is done.
    std::mutex order;
    std::map<std::size_t, FileResult> waiting;
    std::size_t told = 0;
    auto tell = [&](std::size_t i, FileResult&& result) {
        std::lock_guard lock(order);
        // If files 2 and 1 finish before 0, both wait; when 0 comes it is told first, then the
        // loop releases 1 and 2 and leaves told at 3.
        if (i != told) {
            waiting.emplace(i, std::move(result));
            return;
        }
        finished(i, std::move(result));
        for (++told; !waiting.empty() && waiting.begin()->first == told; ++told) {
            finished(told, std::move(waiting.begin()->second));
            waiting.erase(waiting.begin());
        }
    };
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable allDone;

    const conv::NoteTable table = noteTable(settings.rules, settings.channels);
    auto work = [&] {
        Scratch scratch{table, {}, {}};
        // fetch_add gives each index to one thread only; the first number past the end stops that
        // thread.
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
            FileResult result;
            try {
                result = remapFile(files[i], settings, scratch);
            } catch (const std::bad_alloc&) {
                result = failed(Failure::What::Unexpected, "not enough memory");
            } catch (const std::exception& e) {
                result = failed(Failure::What::Unexpected, e.what());
            }
            tell(i, std::move(result));
            // Counted after tell(), so once done reaches files.size() every result has been handed
            // on. Taking the mutex before the notify keeps the wake-up from falling between the
            // waiter's test and its sleep.
            if (done.fetch_add(1) + 1 == files.size()) {
                std::lock_guard lock(mutex);
                allDone.notify_all();
            }
        }
    };

    // No more threads than files, but at least one: 8 jobs for 3 files give 3, and an empty plan
    // gives 1, which finds nothing to do.
    const unsigned jobs =
        std::max(1u, std::min<unsigned>(settings.jobs, static_cast<unsigned>(files.size())));
    // With a progress callback the calling thread only reports while `jobs` threads work.
    std::vector<std::thread> threads;
    // Without a callback the calling thread is one of the workers, so one thread fewer is started.
    for (unsigned j = progress ? 0 : 1; j < jobs; ++j)
        threads.emplace_back(work);
    if (!progress) {
        work();
    } else {
        std::unique_lock lock(mutex);
        while (!allDone.wait_for(lock, std::chrono::milliseconds(200),
                                 [&] { return done.load() == files.size(); })) {
            // The lock is released while the callback runs, so that the last worker need not wait
            // for it to notify.
            lock.unlock();
            progress(done.load());
            lock.lock();
        }
    }
    // The threads use this function's locals by reference, so they must end before it returns.
    for (auto& t : threads)
        t.join();
    if (progress)
        progress(files.size());
}

} // namespace tonalis::cli
