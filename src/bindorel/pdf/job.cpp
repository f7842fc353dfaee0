#include "bindorel/pdf/job.hpp"
#include "bindorel/pdf/errors.hpp"

namespace bindorel::pdf {

BookletResult create_booklet_pdf(const Path&, const Path&, OutputMode, const ProgressCallback&, const LogCallback&,
                                 std::optional<int>)
{
    throw InvalidValueError("not yet");
}

BookletResult create_booklet_pdf(const Path& input_pdf, const Path& output_pdf, std::string_view mode,
                                 const ProgressCallback& progress, const LogCallback& log,
                                 std::optional<int> sheets_per_signature)
{
    return create_booklet_pdf(input_pdf, output_pdf, output_mode_from_text(mode), progress, log,
                              sheets_per_signature);
}

}  // namespace bindorel::pdf
