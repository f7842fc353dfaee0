#pragma once

#include "bindorel/pdf/records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bindorel::pdf {

// Everything one run needs: what to read, where to write it and how. The window and the command line
// each fill one; check_run checks it, create_booklet_pdf carries it out.
struct JobRequest {
    Path input;
    // The booklet's PDF; with signatures, the folder that receives one PDF per signature and the plan.
    // Taken as given: check_run refuses an empty one and gives a single PDF its suffix.
    Path output;
    OutputMode mode = OutputMode::SHEETS;
    // Absent: the document is not split into signatures.
    std::optional<int> sheets_per_signature = std::nullopt;
    BookletOptions options = {};
    // The print plan's printing line after the sheet's name, for sheets printed another way than both
    // sides at once by the printer; absent: "beidseitig drucken, an der kurzen Seite spiegeln."
    std::optional<std::string> print_hint = std::nullopt;

    bool uses_signatures() const { return sheets_per_signature.has_value(); }
    bool operator==(const JobRequest&) const = default;
};

// Writes the booklet request describes, as the overload below with its fields in order does.
BookletResult create_booklet_pdf(const JobRequest& request, const ProgressCallback& progress = {},
                                 const LogCallback& log = {});

// Writes some output pages of the booklet request describes into the one PDF preview_pdf, composed as a
// run composes them: pages are indices (from 0, rising) into the whole output, the signatures' pages one
// after another; indices beyond it are ignored. request.output is not used, nothing is logged and no
// print plan is written. Returns the plan (without outputs), whose output_pages() tell the whole count.
BookletResult create_preview_pdf(const JobRequest& request, const std::vector<int>& pages, const Path& preview_pdf);

// Writes the booklet for input_pdf and returns the final result.
// Without sheets_per_signature: one PDF at output_pdf. With it: output_pdf is a folder that receives
// "{stem}-lage-{index:02}.pdf" per signature and the print plan "druckplan.txt".
// Reports German log lines and progress (15 once planned, one value per output page up to 90, then 100)
// through the optional callbacks, synchronously on the calling thread. Every failure propagates with its
// own message; each file is written completely under a temporary name before it replaces its final name.
// options (default: none) choose the sheet, turning, creep and binding direction; they are checked
// before the input is opened (check_booklet_options), and the result carries them.
BookletResult create_booklet_pdf(const Path& input_pdf, const Path& output_pdf,
                                 OutputMode mode = OutputMode::SHEETS, const ProgressCallback& progress = {},
                                 const LogCallback& log = {},
                                 std::optional<int> sheets_per_signature = std::nullopt,
                                 const BookletOptions& options = {});
BookletResult create_booklet_pdf(const Path& input_pdf, const Path& output_pdf, std::string_view mode,
                                 const ProgressCallback& progress = {}, const LogCallback& log = {},
                                 std::optional<int> sheets_per_signature = std::nullopt,
                                 const BookletOptions& options = {});

}  // namespace bindorel::pdf
