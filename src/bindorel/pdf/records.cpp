#include "bindorel/pdf/records.hpp"

namespace bindorel::pdf {

SignatureInfo SignatureInfo::with_output_path(const Path& path) const
{
    Fields changed = fields_;
    changed.output_path = path;
    return SignatureInfo(std::move(changed));
}

bool SignatureInfo::operator==(const SignatureInfo& other) const
{
    const Fields& a = fields_;
    const Fields& b = other.fields_;
    return a.index == b.index && a.first_page == b.first_page && a.last_page == b.last_page &&
           a.input_pages == b.input_pages && a.padded_pages == b.padded_pages &&
           a.blanks_added == b.blanks_added && a.sheets == b.sheets && a.output_pages == b.output_pages &&
           a.output_path == b.output_path;
}

BookletResult BookletResult::with_outputs(std::vector<SignatureInfo> signatures,
                                          std::vector<Path> output_paths) const
{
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

bool BookletResult::operator==(const BookletResult& other) const
{
    const Fields& a = fields_;
    const Fields& b = other.fields_;
    return a.input_pages == b.input_pages && a.padded_pages == b.padded_pages &&
           a.blanks_added == b.blanks_added && a.sheets == b.sheets && a.output_pages == b.output_pages &&
           a.mode == b.mode && a.signature_count == b.signature_count &&
           a.sheets_per_signature == b.sheets_per_signature && a.signatures == b.signatures &&
           a.output_paths == b.output_paths && a.print_plan_path == b.print_plan_path;
}

}  // namespace bindorel::pdf
