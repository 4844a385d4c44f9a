#include "stream_remap.h"

#include "file_io.h"

#include <optional>

namespace tonalis::cli {

namespace {
// From this size on, the new file waits for its end in a temporary file rather than in
// memory (as a named file of that size is streamed into its new file).
constexpr std::size_t kHeldFrom = std::size_t{1} << 20;
} // namespace

FileResult remapStandardInput(const RemapSettings& settings) {
    std::string error;
    const auto input = conv::InputBytes::open("-", error);
    if (!input)
        return failed(Failure::What::Unexpected, "cannot read standard input: " + error);
    // A dry run wants only the counts: its new bytes are thrown away as they come.
    std::optional<conv::Output> discarded;
    std::unique_ptr<conv::OutputTarget> target;
    if (settings.dryRun) {
        discarded.emplace(conv::Output::Discard{});
    } else {
        const auto held = input->bytes().size() >= kHeldFrom ? conv::OutputTarget::Stdout::Held
                                                             : conv::OutputTarget::Stdout::Buffered;
        target = conv::OutputTarget::open("-", error, held);
        if (!target)
            return failed(Failure::What::Unexpected, "cannot write standard output: " + error);
    }
    FileResult result = remapBytes(input->bytes(), settings.rules, settings.channels,
                                   target ? target->output() : *discarded);
    if (failIfStrict(result, settings.strict))
        return result;
    if (result.status == FileStatus::Written && target) {
        if (std::string why = target->commit(); !why.empty()) {
            result = failed(Failure::What::Unexpected, "cannot write standard output: " + why);
        }
    }
    return result;
}

} // namespace tonalis::cli
