#include "bindorel/pdf/analysis.hpp"
#include "bindorel/pdf/document.hpp"
#include "bindorel/pdf/errors.hpp"

namespace bindorel::pdf {

BookletResult analyze_pdf(const Path&, OutputMode, std::optional<int>)
{
    throw InvalidValueError("not yet");
}

BookletResult analyze_pdf(const Path& input_pdf, std::string_view mode, std::optional<int> sheets_per_signature)
{
    return analyze_pdf(input_pdf, output_mode_from_text(mode), sheets_per_signature);
}

}  // namespace bindorel::pdf
