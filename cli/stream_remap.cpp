#include "stream_remap.h"

#include "file_io.h"

namespace tonalis::cli {

FileResult remapStandardInput(const RemapSettings& settings) {
    FileResult failed;
    std::string error;
    const auto input = conv::InputBytes::open("-", error);
    if (!input) {
        failed.error = "cannot read standard input: " + error;
        return failed;
    }
    const auto target = conv::OutputTarget::open("-", error);
    if (!target) {
        failed.error = "cannot write standard output: " + error;
        return failed;
    }
    FileResult result =
        remapBytes(input->bytes(), settings.rules, settings.channels, target->output());
    if (failIfStrict(result, settings.strict))
        return result;
    if (result.status == FileStatus::Written && !settings.dryRun) {
        if (std::string why = target->commit(); !why.empty()) {
            result.status = FileStatus::Failed;
            result.error = "cannot write standard output: " + why;
        }
    }
    return result;
}

} // namespace tonalis::cli
