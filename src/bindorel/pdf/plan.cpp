/*
 * Works out how a document's pages are shared among signatures and sheets, from the page count
 * alone. _plan_for_page_count has _build_signature_infos check the request against the layout,
 * divide the pages and turn each share into a page range, padding and sheets; _summarize_result
 * then adds the shares up. The sheets per signature must be absent or at least 1 by then, which
 * _normalize_sheets_per_signature enforces, because the division relies on it.
 */
#include "bindorel/pdf/internal/plan.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/booklet_layout.hpp"
#include "bindorel/pdf/internal/messages.hpp"
#include "bindorel/pdf/page_order.hpp"

#include <algorithm>
#include <cstdint>

namespace bindorel::pdf {

// An absent value is passed through, as it means one signature for the whole document. Zero is
// refused because it would become a divisor in signature_page_counts, and negative counts have no
// meaning there.
std::optional<int> _normalize_sheets_per_signature(std::optional<int> value)
{
    if (!value) {
        return std::nullopt;
    }
    if (*value < 1) {
        throw InvalidValueError(messages::SHEETS_BELOW_ONE);
    }
    return value;
}

namespace {

// The pages of each signature before padding: all of them full but the last, which takes the rest.
// Balanced, the sheets the document needs are shared among the same number of signatures, the first
// ones taking one sheet more where they do not divide evenly.
std::vector<std::int64_t> signature_page_counts(int input_pages, std::optional<int> sheets_per_signature,
                                                bool balanced, int per_sheet)
{
    // Computed in 64 bits: the pages of a huge sheet count must not overflow.
    const std::int64_t per_signature = sheets_per_signature
                                           ? std::int64_t{per_sheet} * *sheets_per_signature
                                           : std::int64_t{input_pages};
    // Division rounded up: 50 pages at 16 per signature give 65 / 16 = 4. The divisor is not zero
    // without a sheet count either, since the caller has refused a document without pages.
    const std::int64_t count = (input_pages + per_signature - 1) / per_signature;
    std::vector<std::int64_t> pages;
    if (!balanced || !sheets_per_signature) {
        for (std::int64_t offset = 0; offset < input_pages; offset += per_signature) {
            pages.push_back(std::min<std::int64_t>(per_signature, input_pages - offset));
        }
        return pages;
    }
    // With 50 pages, 4 pages per sheet and at most 4 sheets per signature, 13 sheets go to 4
    // signatures as 4, 3, 3 and 3. That makes 16, 12, 12 and 10 pages, where the unbalanced
    // division gives 16, 16, 16 and 2.
    const std::int64_t sheets = (input_pages + per_sheet - 1) / per_sheet;
    std::int64_t remaining = input_pages;
    for (std::int64_t index = 0; index < count; ++index) {
        const std::int64_t share = sheets / count + (index < sheets % count ? 1 : 0);
        // The limit takes effect at the last signature, whose final sheet may be partly filled. No
        // share is empty, as there are at least as many sheets as signatures.
        pages.push_back(std::min<std::int64_t>(per_sheet * share, remaining));
        remaining -= pages.back();
    }
    return pages;
}

}  // namespace

std::vector<SignatureInfo> _build_signature_infos(int input_pages, OutputMode mode,
                                                  std::optional<int> sheets_per_signature, bool balanced,
                                                  BookletLayout layout)
{
    padded_page_count(input_pages);  // refuses a document without pages before anything is built
    if (layout == BookletLayout::ZINE && input_pages > ZINE_PAGES) {
        throw InvalidValueError(messages::ZINE_TOO_LONG);
    }
    if (sheets_per_signature && layout == BookletLayout::CUT_STACK) {
        throw InvalidValueError(messages::SIGNATURES_FOR_LEAVES);
    }
    if (sheets_per_signature && layout == BookletLayout::ZINE) {
        throw InvalidValueError(messages::SIGNATURES_FOR_ZINE);
    }

    const int per_sheet = pages_per_sheet(layout);
    std::vector<SignatureInfo> signatures;
    int first = 1;
    for (const std::int64_t pages : signature_page_counts(input_pages, sheets_per_signature, balanced, per_sheet)) {
        // The narrowing loses nothing: a share is never larger than input_pages, which is an int.
        const int count = static_cast<int>(pages);
        // Rounds up once more to whole sheets, for layouts whose sheet holds more pages than the
        // first padding reckons with. If padded_page_count gives 12 for 10 pages and a sheet takes
        // 8, the result is (12 + 7) / 8 * 8 = 16, so 2 sheets and 6 blanks.
        const int padded = (padded_page_count(count) + per_sheet - 1) / per_sheet * per_sheet;
        const int sheets = padded / per_sheet;
        // In mode ORDER each padded page is an output page of its own; otherwise an output page is
        // one printed side of a sheet.
        signatures.emplace_back(SignatureInfo::Fields{
            .index = static_cast<int>(signatures.size()) + 1,
            .first_page = first,
            .last_page = first + count - 1,
            .input_pages = count,
            .padded_pages = padded,
            .blanks_added = padded - count,
            .sheets = sheets,
            .output_pages = mode == OutputMode::ORDER ? padded : sheets * _sides_per_sheet(layout),
        });
        // Moves on by the document's own pages, not the padded ones, so the ranges join without
        // gaps whatever blanks were added.
        first += count;
    }
    return signatures;
}

// Adds up what the signatures already hold instead of computing it from the page count again, so
// the totals cannot disagree with the parts. An empty list gives zeros throughout.
BookletResult _summarize_result(OutputMode mode, std::optional<int> sheets_per_signature,
                                std::vector<SignatureInfo> signatures)
{
    int input_pages = 0;
    int padded_pages = 0;
    int blanks_added = 0;
    int sheets = 0;
    int output_pages = 0;
    for (const SignatureInfo& signature : signatures) {
        input_pages += signature.input_pages();
        padded_pages += signature.padded_pages();
        blanks_added += signature.blanks_added();
        sheets += signature.sheets();
        output_pages += signature.output_pages();
    }
    // Taken before the vector is moved into the result, which leaves its size unspecified.
    const int count = static_cast<int>(signatures.size());
    return BookletResult(BookletResult::Fields{
        .input_pages = input_pages,
        .padded_pages = padded_pages,
        .blanks_added = blanks_added,
        .sheets = sheets,
        .output_pages = output_pages,
        .mode = mode,
        .signature_count = count,
        .sheets_per_signature = sheets_per_signature,
        .signatures = std::move(signatures),
    });
}

// The mode and the sheet count go to both steps: the first divides the pages by them, the second
// just records them in the result.
BookletResult _plan_for_page_count(int page_count, OutputMode mode, std::optional<int> sheets_per_signature,
                                   bool balanced, BookletLayout layout)
{
    return _summarize_result(mode, sheets_per_signature,
                             _build_signature_infos(page_count, mode, sheets_per_signature, balanced, layout));
}

}  // namespace bindorel::pdf
