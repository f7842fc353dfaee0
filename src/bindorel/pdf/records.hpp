#pragma once

#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/output_mode.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bindorel::pdf {

using Path = std::filesystem::path;

// Receives the job's progress in percent (0 to 100). An empty function means: no progress reports.
using ProgressCallback = std::function<void(int)>;
// Receives one German log line without a line end. An empty function means: no log.
using LogCallback = std::function<void(const std::string&)>;

// One signature: a run of consecutive input pages laid out and folded as a booklet of its own.
// An immutable value; with_output_path() makes a changed copy.
class SignatureInfo {
public:
    struct Fields {
        int index;          // 1-based position in the plan
        int first_page;     // 1-based, in the numbering of the whole input
        int last_page;      // inclusive
        int input_pages;    // last_page - first_page + 1
        int padded_pages;   // input_pages raised to a multiple of the pages of a sheet (4; 8 for small, zine)
        int blanks_added;   // padded_pages - input_pages
        int sheets;         // sheets of paper: padded_pages divided by the pages of a sheet
        int output_pages;   // padded_pages (ORDER) or the printed sides (SHEETS)
        std::optional<Path> output_path = std::nullopt;  // set only by a job

        bool operator==(const Fields&) const = default;
    };

    explicit SignatureInfo(Fields fields) : fields_(std::move(fields)) {}

    int index() const { return fields_.index; }
    int first_page() const { return fields_.first_page; }
    int last_page() const { return fields_.last_page; }
    int input_pages() const { return fields_.input_pages; }
    int padded_pages() const { return fields_.padded_pages; }
    int blanks_added() const { return fields_.blanks_added; }
    int sheets() const { return fields_.sheets; }
    int output_pages() const { return fields_.output_pages; }
    const std::optional<Path>& output_path() const { return fields_.output_path; }

    SignatureInfo with_output_path(const Path& path) const;

    // Equal when every field is.
    bool operator==(const SignatureInfo&) const = default;

private:
    Fields fields_;
};

// A whole plan, or the result of a job. An immutable value; the with_...() operations make changed copies.
class BookletResult {
public:
    struct Fields {
        int input_pages;
        int padded_pages;
        int blanks_added;
        int sheets;
        int output_pages;
        OutputMode mode;
        int signature_count = 1;
        std::optional<int> sheets_per_signature = std::nullopt;  // absent: the document is not split
        std::vector<SignatureInfo> signatures = {};
        std::vector<Path> output_paths = {};                  // filled only by a job
        std::optional<Path> print_plan_path = std::nullopt;   // filled only by a split job
        BookletOptions options = {};                          // the options the plan was made for

        bool operator==(const Fields&) const = default;
    };

    explicit BookletResult(Fields fields) : fields_(std::move(fields)) {}

    int input_pages() const { return fields_.input_pages; }
    int padded_pages() const { return fields_.padded_pages; }
    int blanks_added() const { return fields_.blanks_added; }
    int sheets() const { return fields_.sheets; }
    int output_pages() const { return fields_.output_pages; }
    OutputMode mode() const { return fields_.mode; }
    int signature_count() const { return fields_.signature_count; }
    const std::optional<int>& sheets_per_signature() const { return fields_.sheets_per_signature; }
    const std::vector<SignatureInfo>& signatures() const { return fields_.signatures; }
    const std::vector<Path>& output_paths() const { return fields_.output_paths; }
    const std::optional<Path>& print_plan_path() const { return fields_.print_plan_path; }
    const BookletOptions& options() const { return fields_.options; }

    // A copy with the written signatures and output files filled in.
    BookletResult with_outputs(std::vector<SignatureInfo> signatures, std::vector<Path> output_paths) const;
    // A copy with the print plan's path filled in.
    BookletResult with_print_plan_path(const Path& path) const;
    // A copy made for other options.
    BookletResult with_options(const BookletOptions& options) const;

    // Equal when every field is.
    bool operator==(const BookletResult&) const = default;

private:
    Fields fields_;
};

}  // namespace bindorel::pdf
