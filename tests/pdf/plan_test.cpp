// Page order of a saddle-stitched booklet and the signature plan.

#include "bindorel/pdf.hpp"
#include "bindorel/pdf/internal/plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <string>

namespace bindorel::pdf {
namespace {

// One row of the page order table: padded is the count after filling up to a multiple of four, and
// order is the flat sequence of pages, two entries per side. Numbers in order above pages stand
// for blanks, such as 6, 7 and 8 for five pages.
struct OrderCase {
    const char* name;
    int pages;
    int padded;
    std::vector<int> order;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name of a failing row
// instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PageOrderTable, MatchesTheWorkedExamples)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(padded_page_count(c.pages), c.padded);
    EXPECT_EQ(booklet_order(c.pages), c.order);
    const auto pairs = booklet_pairs(c.pages);
    // The pairs are the flat order read two at a time: for five pages, pairs[1] is (2, 7), taken
    // from order[2] and order[3]. The size check has to be an ASSERT, because the loop indexes
    // order by the number of pairs.
    ASSERT_EQ(pairs.size() * 2, c.order.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].first, c.order[2 * i]);
        EXPECT_EQ(pairs[i].second, c.order[2 * i + 1]);
    }
}

// One to four pages share one sheet and therefore one expected order; five is the first count that
// needs a second sheet. The last argument turns a row's name into the test's name, so names must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, PageOrderTable,
                         ::testing::Values(OrderCase{"OnePage", 1, 4, {4, 1, 2, 3}},
                                           OrderCase{"TwoPages", 2, 4, {4, 1, 2, 3}},
                                           OrderCase{"ThreePages", 3, 4, {4, 1, 2, 3}},
                                           OrderCase{"FourPages", 4, 4, {4, 1, 2, 3}},
                                           OrderCase{"FivePages", 5, 8, {8, 1, 2, 7, 6, 3, 4, 5}},
                                           OrderCase{"EightPages", 8, 8, {8, 1, 2, 7, 6, 3, 4, 5}},
                                           OrderCase{"TwelvePages", 12, 12, {12, 1, 2, 11, 10, 3, 4, 9, 8, 5, 6, 7}}),
                         [](const ::testing::TestParamInfo<OrderCase>& row) { return std::string(row.param.name); });

TEST(PageOrder, EveryPageOnceWithCoversOutsideAndMiddleInside)
{
    for (int pages = 1; pages <= 203; ++pages) {
        const int total = padded_page_count(pages);
        ASSERT_EQ(total % 4, 0);
        // The padding is the smallest one that reaches a multiple of four, so 0 to 3 blanks are
        // added: 5 becomes 8, while 8 stays 8.
        ASSERT_TRUE(total >= pages && total - pages < 4) << pages;

        std::vector<int> order = booklet_order(pages);
        ASSERT_EQ(static_cast<int>(order.size()), total);
        // Sorting the order and comparing it with 1 to total shows that it is a permutation: a
        // page left out or used twice would break the equality.
        std::sort(order.begin(), order.end());
        std::vector<int> expected(static_cast<std::size_t>(total));
        std::iota(expected.begin(), expected.end(), 1);
        ASSERT_EQ(order, expected) << pages;

        const auto pairs = booklet_pairs(pages);
        ASSERT_EQ(static_cast<int>(pairs.size()), total / 2);
        // The outermost side carries the last page next to the first, the innermost one the two
        // middle pages. For a total of 8 these are (8, 1) and (4, 5).
        EXPECT_EQ(pairs.front(), std::make_pair(total, 1));
        EXPECT_EQ(pairs.back(), std::make_pair(total / 2, total / 2 + 1));
        // Facing pages of one side always add up to T + 1: that is what makes the fold work.
        for (const auto& [left, right] : pairs) {
            // With a total of 8 the pairs are (8, 1), (2, 7), (6, 3) and (4, 5), and each adds up
            // to 9. The larger number changes sides from pair to pair, so the check uses the sum
            // alone.
            EXPECT_EQ(left + right, total + 1);
        }
    }
}

TEST(PageOrder, RefusesCountsBelowOne)
{
    for (int pages : {0, -3}) {
        // The inner handler checks the message and throws the exception again, since EXPECT_THROW
        // can only check the type of what leaves its statement.
        EXPECT_THROW(
            {
                try {
                    padded_page_count(pages);
                } catch (const InvalidValueError& e) {
                    EXPECT_STREQ(e.what(), "Die PDF enthält keine Seiten.");
                    throw;
                }
            },
            InvalidValueError);
        EXPECT_THROW(booklet_pairs(pages), InvalidValueError);
        EXPECT_THROW(booklet_order(pages), InvalidValueError);
    }
}

TEST(OutputModeText, ConvertsBothWaysAndRefusesOtherTexts)
{
    EXPECT_EQ(output_mode_from_text("sheets"), OutputMode::SHEETS);
    EXPECT_EQ(output_mode_from_text("order"), OutputMode::ORDER);
    // A value that is already an OutputMode passes through unchanged.
    EXPECT_EQ(output_mode_from_text(OutputMode::ORDER), OutputMode::ORDER);
    EXPECT_EQ(to_text(OutputMode::SHEETS), "sheets");
    EXPECT_EQ(to_text(OutputMode::ORDER), "order");
    // The match is exact: another case, a leading blank, an empty text and an unknown word are
    // refused, not trimmed or replaced by a default.
    for (const char* text : {"Sheets", "ORDER", "", " order", "booklet"}) {
        EXPECT_THROW(output_mode_from_text(text), InvalidValueError) << text;
    }
}

TEST(SheetsPerSignature, AbsentStaysAbsentAndBelowOneIsRefused)
{
    EXPECT_EQ(_normalize_sheets_per_signature(std::nullopt), std::nullopt);
    EXPECT_EQ(_normalize_sheets_per_signature(1), 1);
    // A normalized value can be fed back in and comes out the same.
    EXPECT_EQ(_normalize_sheets_per_signature(_normalize_sheets_per_signature(25)), 25);
    for (int value : {0, -2}) {
        try {
            _normalize_sheets_per_signature(value);
            // Reached only if no exception came. Without this line the test would pass silently
            // when the value is accepted, because the message check sits in the handler.
            ADD_FAILURE() << value << " was accepted";
        } catch (const InvalidValueError& e) {
            EXPECT_STREQ(e.what(), "Blätter pro Bindelage müssen mindestens 1 sein.");
        }
    }
}

// index, first, last, input, padded, blanks, sheets, output pages
using Row = std::array<int, 8>;

// Flattens signatures to rows so that a whole plan can be compared with one literal table, and
// checks that a newly planned signature has no output path yet. That has to be an EXPECT, since an
// ASSERT returns without a value and would not compile in a function that returns a vector.
std::vector<Row> rows_of(const std::vector<SignatureInfo>& signatures)
{
    std::vector<Row> rows;
    for (const SignatureInfo& s : signatures) {
        EXPECT_FALSE(s.output_path().has_value());
        rows.push_back({s.index(), s.first_page(), s.last_page(), s.input_pages(), s.padded_pages(),
                        s.blanks_added(), s.sheets(), s.output_pages()});
    }
    return rows;
}

TEST(SignaturePlan, FortyFivePagesInSignaturesOfFiveSheets)
{
    // Five sheets hold 4 * 5 = 20 pages, so 45 pages split into 20, 20 and 5. The remaining 5 are
    // padded to 8, which gives 3 blanks and 2 sheets. In SHEETS mode a sheet yields two output
    // pages, hence 10, 10 and 4.
    EXPECT_EQ(rows_of(_build_signature_infos(45, OutputMode::SHEETS, 5)),
              (std::vector<Row>{{1, 1, 20, 20, 20, 0, 5, 10}, {2, 21, 40, 20, 20, 0, 5, 10}, {3, 41, 45, 5, 8, 3, 2, 4}}));
    // In ORDER mode an output page is a single booklet page, so the last column equals the padded
    // count: 20, 20 and 8. The other columns do not depend on the mode.
    EXPECT_EQ(rows_of(_build_signature_infos(45, OutputMode::ORDER, 5)),
              (std::vector<Row>{{1, 1, 20, 20, 20, 0, 5, 20}, {2, 21, 40, 20, 20, 0, 5, 20}, {3, 41, 45, 5, 8, 3, 2, 8}}));

    // The summary adds up the signatures: 20 + 20 + 8 = 48 padded pages and 5 + 5 + 2 = 12 sheets.
    const BookletResult sheets = _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(45, OutputMode::SHEETS, 5));
    EXPECT_EQ(sheets.input_pages(), 45);
    EXPECT_EQ(sheets.padded_pages(), 48);
    EXPECT_EQ(sheets.blanks_added(), 3);
    EXPECT_EQ(sheets.sheets(), 12);
    EXPECT_EQ(sheets.output_pages(), 24);
    EXPECT_EQ(sheets.mode(), OutputMode::SHEETS);
    EXPECT_EQ(sheets.signature_count(), 3);
    EXPECT_EQ(sheets.sheets_per_signature(), 5);
    EXPECT_TRUE(sheets.output_paths().empty());
    EXPECT_FALSE(sheets.print_plan_path().has_value());

    const BookletResult order = _summarize_result(OutputMode::ORDER, 5, _build_signature_infos(45, OutputMode::ORDER, 5));
    EXPECT_EQ(order.output_pages(), 48);
}

TEST(SignaturePlan, SmallTables)
{
    struct Case {
        int pages;
        std::optional<int> k;
        std::vector<Row> sheets_rows;
    };
    // 20 pages fill one signature of five sheets exactly, while page 21 opens a second one that
    // holds a single page and 3 blanks.
    const std::vector<Case> cases = {
        {6, std::nullopt, {{1, 1, 6, 6, 8, 2, 2, 4}}},
        {20, 5, {{1, 1, 20, 20, 20, 0, 5, 10}}},
        {21, 5, {{1, 1, 20, 20, 20, 0, 5, 10}, {2, 21, 21, 1, 4, 3, 1, 2}}},
        {1, 1, {{1, 1, 1, 1, 4, 3, 1, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows_of(_build_signature_infos(c.pages, OutputMode::SHEETS, c.k)), c.sheets_rows) << c.pages;
    }
    const BookletResult twenty = _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(20, OutputMode::SHEETS, 5));
    EXPECT_EQ(twenty.signature_count(), 1);
    // The setting is kept even when the document fits one signature, so a split into one stays
    // distinguishable from no split, where the value is absent.
    EXPECT_EQ(twenty.sheets_per_signature(), 5);
    const BookletResult six = _summarize_result(OutputMode::ORDER, std::nullopt, _build_signature_infos(6, OutputMode::ORDER, std::nullopt));
    EXPECT_EQ(six.output_pages(), 8);
    EXPECT_EQ(six.signature_count(), 1);
    EXPECT_FALSE(six.sheets_per_signature().has_value());
}

TEST(SignaturePlan, CoversEveryPageAndKeepsTotalsIndependentOfTheSplit)
{
    for (OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
        for (int pages = 1; pages <= 130; ++pages) {
            const BookletResult whole = _summarize_result(mode, std::nullopt, _build_signature_infos(pages, mode, std::nullopt));
            for (int k = 1; k <= 9; ++k) {
                const auto signatures = _build_signature_infos(pages, mode, k);
                int next_page = 1;
                for (std::size_t i = 0; i < signatures.size(); ++i) {
                    const SignatureInfo& s = signatures[i];
                    ASSERT_EQ(s.index(), static_cast<int>(i) + 1);
                    ASSERT_EQ(s.first_page(), next_page);
                    ASSERT_EQ(s.input_pages(), s.last_page() - s.first_page() + 1);
                    if (i + 1 < signatures.size()) {
                        // Signatures before the last are full, and 4 * k is a multiple of four, so
                        // they need no blanks. That is why splitting cannot change the totals: the
                        // padding falls on the last signature alone.
                        ASSERT_EQ(s.input_pages(), 4 * k);
                        ASSERT_EQ(s.blanks_added(), 0);
                    }
                    next_page = s.last_page() + 1;
                }
                ASSERT_EQ(next_page, pages + 1);
                // Division rounded up: 45 pages with k = 5 give (45 + 19) / 20 = 3.
                ASSERT_EQ(static_cast<int>(signatures.size()), (pages + 4 * k - 1) / (4 * k));

                const BookletResult split = _summarize_result(mode, k, signatures);
                ASSERT_EQ(split.signature_count(), static_cast<int>(split.signatures().size()));
                EXPECT_EQ(split.input_pages(), whole.input_pages());
                EXPECT_EQ(split.padded_pages(), whole.padded_pages());
                EXPECT_EQ(split.blanks_added(), whole.blanks_added());
                EXPECT_EQ(split.sheets(), whole.sheets());
                EXPECT_EQ(split.output_pages(), whole.output_pages());
            }
        }
    }
}

TEST(SignaturePlan, RefusesADocumentWithoutPagesForAnySplit)
{
    for (std::optional<int> k : {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{5}}) {
        try {
            _build_signature_infos(0, OutputMode::SHEETS, k);
            ADD_FAILURE() << "no refusal";
        } catch (const InvalidValueError& e) {
            EXPECT_STREQ(e.what(), "Die PDF enthält keine Seiten.");
        }
    }
}

TEST(SignaturePlan, HugeSheetCountsDoNotOverflow)
{
    // 4 * 2'000'000'000 does not fit a 32-bit int, so the page capacity of a signature must not be
    // computed in one. A wrapped value would spoil the split.
    const auto signatures = _build_signature_infos(7, OutputMode::SHEETS, 2'000'000'000);
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].last_page(), 7);
}

std::vector<int> sheets_of(const std::vector<SignatureInfo>& signatures)
{
    std::vector<int> sheets;
    for (const SignatureInfo& s : signatures) {
        sheets.push_back(s.sheets());
    }
    return sheets;
}

TEST(BalancedSignatures, NamedCases)
{
    struct Case {
        const char* name;
        int pages;
        std::optional<int> k;
        std::vector<Row> rows;
    };
    // Balancing keeps the number of signatures and evens out their sheets. 52 pages are 13 sheets;
    // at most 3 each needs 5 signatures, and 13 = 3 + 3 + 3 + 2 + 2. 45 pages are 12 sheets in 3
    // signatures, so 4 each, where the plain split gives 5, 5 and 2.
    const std::vector<Case> cases = {
        {"13 sheets at most 3", 52, 3,
         {{1, 1, 12, 12, 12, 0, 3, 6}, {2, 13, 24, 12, 12, 0, 3, 6}, {3, 25, 36, 12, 12, 0, 3, 6},
          {4, 37, 44, 8, 8, 0, 2, 4}, {5, 45, 52, 8, 8, 0, 2, 4}}},
        {"blanks only in the last", 45, 5,
         {{1, 1, 16, 16, 16, 0, 4, 8}, {2, 17, 32, 16, 16, 0, 4, 8}, {3, 33, 45, 13, 16, 3, 4, 8}}},
        {"one short page over", 21, 5, {{1, 1, 12, 12, 12, 0, 3, 6}, {2, 13, 21, 9, 12, 3, 3, 6}}},
        {"already even", 40, 5, {{1, 1, 20, 20, 20, 0, 5, 10}, {2, 21, 40, 20, 20, 0, 5, 10}}},
        {"one signature", 7, 5, {{1, 1, 7, 7, 8, 1, 2, 4}}},
        {"without signatures", 6, std::nullopt, {{1, 1, 6, 6, 8, 2, 2, 4}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows_of(_build_signature_infos(c.pages, OutputMode::SHEETS, c.k, true)), c.rows) << c.name;
    }
}

TEST(BalancedSignatures, SpreadEvenlyWithinTheMaximumForEverySize)
{
    for (OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
        for (int pages = 1; pages <= 200; ++pages) {
            for (int k = 1; k <= 25; ++k) {
                SCOPED_TRACE(std::to_string(pages) + " pages, at most " + std::to_string(k) + " sheets");
                const auto plain = _build_signature_infos(pages, mode, k);
                const auto balanced = _build_signature_infos(pages, mode, k, true);
                const std::vector<int> sizes = sheets_of(balanced);
                ASSERT_EQ(balanced.size(), plain.size());
                // Ascending order when read backwards means that sizes never grow from front to
                // back. Together with a spread of at most one this settles the result: surplus
                // sheets go one each to the first signatures.
                EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << "larger signatures first";
                EXPECT_LE(sizes.front(), k);
                EXPECT_LE(sizes.front() - sizes.back(), 1);
                EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0), (pages + 3) / 4);

                int next_page = 1;
                for (std::size_t i = 0; i < balanced.size(); ++i) {
                    const SignatureInfo& s = balanced[i];
                    ASSERT_EQ(s.index(), static_cast<int>(i) + 1);
                    ASSERT_EQ(s.first_page(), next_page);
                    if (i + 1 < balanced.size()) {
                        // Sheets are shared out whole, so blanks can only fall at the end of the
                        // document.
                        ASSERT_EQ(s.blanks_added(), 0);
                    }
                    next_page = s.last_page() + 1;
                }
                ASSERT_EQ(next_page, pages + 1);

                const BookletResult split = _summarize_result(mode, k, plain);
                const BookletResult even = _summarize_result(mode, k, balanced);
                EXPECT_EQ(even.sheets(), split.sheets());
                EXPECT_EQ(even.blanks_added(), split.blanks_added());
                EXPECT_EQ(even.output_pages(), split.output_pages());
            }
        }
    }
}

TEST(BalancedSignatures, HugeSheetCountsDoNotOverflow)
{
    const auto signatures = _build_signature_infos(7, OutputMode::SHEETS, 2'000'000'000, true);
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].last_page(), 7);
}

TEST(Records, ChangedCopiesLeaveTheOriginalAsItWas)
{
    const BookletResult plan = _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(45, OutputMode::SHEETS, 5));
    std::vector<SignatureInfo> written;
    std::vector<Path> paths;
    for (const SignatureInfo& s : plan.signatures()) {
        paths.emplace_back("/out/Heft-lage-0" + std::to_string(s.index()) + ".pdf");
        written.push_back(s.with_output_path(paths.back()));
    }
    // Both calls return changed copies, so they can be chained while plan keeps its empty paths.
    const BookletResult result = plan.with_outputs(written, paths).with_print_plan_path("/out/druckplan.txt");

    EXPECT_TRUE(plan.output_paths().empty());
    EXPECT_FALSE(plan.signatures()[0].output_path().has_value());
    EXPECT_FALSE(plan.print_plan_path().has_value());
    EXPECT_EQ(result.output_paths(), paths);
    EXPECT_EQ(result.signatures()[2].output_path(), Path("/out/Heft-lage-03.pdf"));
    EXPECT_EQ(result.print_plan_path(), Path("/out/druckplan.txt"));
    EXPECT_EQ(result.sheets(), plan.sheets());
    EXPECT_NE(result, plan);
    // Equality compares contents: a plan computed afresh equals the untouched one, whereas result
    // differs once it carries paths.
    EXPECT_EQ(plan, _summarize_result(OutputMode::SHEETS, 5, _build_signature_infos(45, OutputMode::SHEETS, 5)));
}

}  // namespace
}  // namespace bindorel::pdf
