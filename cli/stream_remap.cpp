#include "stream_remap.h"

#include "file_io.h"

namespace tonalis::cli {

FileResult remapStandardInput(const RemapSettings& settings) {
    std::string error;
    const auto input = conv::InputBytes::open("-", error);
    if (!input)
        return failed(Failure::What::Unexpected, "cannot read standard input: " + error);
    const auto target = conv::OutputTarget::open("-", error);
    if (!target)
        return failed(Failure::What::Unexpected, "cannot write standard output: " + error);
    FileResult result =
        remapBytes(input->bytes(), settings.rules, settings.channels, target->output());
    if (failIfStrict(result, settings.strict))
        return result;
    if (result.status == FileStatus::Written && !settings.dryRun) {
        if (std::string why = target->commit(); !why.empty()) {
            result = failed(Failure::What::Unexpected, "cannot write standard output: " + why);
        }
    }
    return result;
}

} // namespace tonalis::cli
