/*
 * Turns a PDF's page count into a booklet plan without producing output. The text overload
 * converts the mode and hands over to the other, which checks the arguments, opens the input,
 * plans from its number of pages and attaches the options.
 */
#include "bindorel/pdf/analysis.hpp"

#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/plan.hpp"

#include <memory>

namespace bindorel::pdf {

BookletResult analyze_pdf(const Path& input_pdf, OutputMode mode, std::optional<int> sheets_per_signature,
                          const BookletOptions& options)
{
    // Both argument checks stand outside the try block, so their errors leave unchanged; only
    // failures from opening and planning go through _rethrow_worded with the path.
    const std::optional<int> normalized = _normalize_sheets_per_signature(sheets_per_signature);
    check_booklet_options(options, mode == OutputMode::SHEETS);
    try {
        const OpenedInput input = _open_checked_input(input_pdf, mode, options);
        return _plan_for_page_count(static_cast<int>(input.pages.size()), mode, normalized, options.balance_signatures,
                                    options.layout)
            .with_options(options);
    } catch (...) {
        _rethrow_worded(input_pdf);
    }
}

BookletResult analyze_pdf(const Path& input_pdf, std::string_view mode, std::optional<int> sheets_per_signature,
                          const BookletOptions& options)
{
    return analyze_pdf(input_pdf, output_mode_from_text(mode), sheets_per_signature, options);
}

}  // namespace bindorel::pdf
