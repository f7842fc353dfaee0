/*
 * Makes changed copies of plan records: the fields are copied, the given part is replaced and a
 * new record is built from them, so the original keeps its values.
 */
#include "bindorel/pdf/records.hpp"

namespace bindorel::pdf {

SignatureInfo SignatureInfo::with_output_path(const Path& path) const
{
    Fields changed = fields_;
    changed.output_path = path;
    return SignatureInfo(std::move(changed));
}

BookletResult BookletResult::with_outputs(std::vector<SignatureInfo> signatures,
                                          std::vector<Path> output_paths) const
{
    // Nothing is recounted: signature_count and the page and sheet sums stay as planned, whatever
    // the length of the new list.
    Fields changed = fields_;
    changed.signatures = std::move(signatures);
    changed.output_paths = std::move(output_paths);
    return BookletResult(std::move(changed));
}

BookletResult BookletResult::with_print_plan_path(const Path& path) const
{
    Fields changed = fields_;
    changed.print_plan_path = path;
    return BookletResult(std::move(changed));
}

BookletResult BookletResult::with_options(const BookletOptions& options) const
{
    Fields changed = fields_;
    changed.options = options;
    return BookletResult(std::move(changed));
}

}  // namespace bindorel::pdf
