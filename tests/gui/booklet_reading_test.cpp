// The folded reading view's order: what the written sheets show, read as a folded booklet is read.

#include "bindorel/gui/booklet_reading.hpp"
#include "bindorel/pdf.hpp"
#include "support/files.hpp"
#include "support/gui_test_env.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"

#include <QTest>

#include <numeric>
#include <optional>
#include <string>

using bindorel::gui::ReadingPage;
using bindorel::gui::Spread;
using bindorel::testing::TempDir;

namespace {

// A spread as "left right": a page as the input page its cell shows ("0" for a blank page), "." for
// no page (beside the covers); "|" instead of the space where two signatures meet.
std::string spread_text(const std::optional<std::string>& left, const std::optional<std::string>& right,
                        bool boundary)
{
    // The front cover gives ". 1", an inner spread "2 3", and a spread where two signatures meet
    // "8|9".
    return left.value_or(".") + (boundary ? "|" : " ") + right.value_or(".");
}

// What the reader of the bound booklet must see: each signature's input pages in order, then its
// blank pages; the cover and back cover alone; right to left, each spread mirrored.
QStringList expected_spreads(const bindorel::pdf::BookletResult& plan, bool right_to_left)
{
    std::vector<std::pair<int, int>> pages;  // shown number (0: blank), signature
    for (const bindorel::pdf::SignatureInfo& signature : plan.signatures()) {
        for (int local = 1; local <= signature.padded_pages(); ++local) {
            // Places past the signature's input pages are blank. For 5 pages in signatures of 1
            // sheet, the second signature starts at page 5 with one input page and four places, so
            // it gives 5, 0, 0, 0.
            const int number = local <= signature.input_pages() ? signature.first_page() + local - 1 : 0;
            pages.emplace_back(number, signature.index());
        }
    }
    const auto text = [](const std::pair<int, int>& page) { return std::to_string(page.first); };
    QStringList spreads;
    const auto add = [&](std::optional<std::string> left, std::optional<std::string> right, bool boundary) {
        // Only the sides change places; the order of the spreads and the boundary mark stay as
        // they are.
        if (right_to_left) {
            std::swap(left, right);
        }
        spreads << QString::fromStdString(spread_text(left, right, boundary));
    };
    // The front cover has no page beside it: ". 1", or "1 ." from right to left.
    add(std::nullopt, text(pages.front()), false);
    // Pairs the pages between the covers. Signatures are padded to multiples of four, so the total
    // is even and exactly the last page is left for the back cover. Eight pages give ". 1", "2 3",
    // "4 5", "6 7", "8 .".
    for (std::size_t i = 1; i + 1 < pages.size(); i += 2) {
        // For 12 pages in signatures of 2 sheets, page 8 ends the first signature and page 9
        // begins the second, so this pair becomes "8|9".
        add(text(pages[i]), text(pages[i + 1]), pages[i].second != pages[i + 1].second);
    }
    add(text(pages.back()), std::nullopt, false);
    return spreads;
}

}  // namespace

// Compares two independent ways to the reading order. One follows the cells named by
// reading_spreads and looks up what the written PDF shows there; the other derives the order from
// the plan's signatures alone. An error in the view's cell order or in the placing of pages on the
// sheets makes the two lists differ.
class BookletReadingTest : public QObject {
    Q_OBJECT

private slots:
    void reads_the_sheets_as_folded_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("sheets_per_signature");  // 0: no signatures
        QTest::addColumn<bool>("right_to_left");
        QTest::addColumn<bool>("order_mode");
        // The smallest case: one page is padded to four, which reads ". 1", "0 0", "0 .".
        QTest::newRow("1 page") << 1 << 0 << false << false;
        QTest::newRow("4 pages") << 4 << 0 << false << false;
        QTest::newRow("5 pages") << 5 << 0 << false << false;
        QTest::newRow("8 pages") << 8 << 0 << false << false;
        QTest::newRow("12 pages") << 12 << 0 << false << false;
        QTest::newRow("12 pages, right to left") << 12 << 0 << true << false;
        QTest::newRow("5 pages, right to left") << 5 << 0 << true << false;
        // Signatures of unequal size: 8 pages in the first, 4 in the second.
        QTest::newRow("12 pages in signatures of 2 sheets") << 12 << 2 << false << false;
        QTest::newRow("12 pages in signatures of 1 sheet, right to left") << 12 << 1 << true << false;
        // The second signature holds page 5 and three blanks, so padding and a boundary occur
        // together.
        QTest::newRow("5 pages in signatures of 1 sheet") << 5 << 1 << false << false;
        QTest::newRow("8 pages, page order") << 8 << 0 << false << true;
        QTest::newRow("5 pages, page order, right to left") << 5 << 0 << true << true;
        QTest::newRow("12 pages, page order, signatures of 2 sheets") << 12 << 2 << false << true;
    }

    // The view's cells, resolved on sheets the engine really wrote, give the booklet's reading order.
    void reads_the_sheets_as_folded()
    {
        QFETCH(int, pages);
        QFETCH(int, sheets_per_signature);
        QFETCH(bool, right_to_left);
        QFETCH(bool, order_mode);
        TempDir dir;
        bindorel::testing::write_numbered_pdf(dir / "Heft.pdf", pages);
        bindorel::pdf::JobRequest request{.input = dir / "Heft.pdf",
                                          .output = {},
                                          .mode = order_mode ? bindorel::pdf::OutputMode::ORDER
                                                             : bindorel::pdf::OutputMode::SHEETS};
        // With 0 the field keeps its default, and the request asks for no signatures.
        if (sheets_per_signature > 0) {
            request.sheets_per_signature = sheets_per_signature;
        }
        request.options.right_to_left = right_to_left;
        // Asks for more pages than any row produces, counted from 0: for 5 pages that is 28
        // indices, while even page order writes only 8. The number of output pages is therefore
        // not needed in advance.
        std::vector<int> all(4 * pages + 8);
        std::iota(all.begin(), all.end(), 0);
        const auto output = dir / "alle.pdf";
        const bindorel::pdf::BookletResult plan = bindorel::pdf::create_preview_pdf(request, all, output);
        // The surplus indices must add nothing, and no page may be missing; only then does a
        // page's index in the plan match its place in the file.
        QCOMPARE(bindorel::testing::page_count(output), plan.output_pages());

        std::vector<int> signature_sheets;
        for (const bindorel::pdf::SignatureInfo& signature : plan.signatures()) {
            signature_sheets.push_back(signature.sheets());
        }
        // Turns a cell of the view into the page number printed there. A missing page stays empty
        // and becomes "." in spread_text, while a blank page is present and reads as "0".
        const auto shown = [&](const std::optional<ReadingPage>& page) -> std::optional<std::string> {
            if (!page) {
                return std::nullopt;
            }
            // The view counts output pages from 0, the functions that read the file count from 1.
            const int file_page = page->output_page + 1;
            switch (page->part) {
            case ReadingPage::Part::LEFT:
                return std::to_string(bindorel::testing::sheet_cells(output, file_page).first);
            case ReadingPage::Part::RIGHT:
                return std::to_string(bindorel::testing::sheet_cells(output, file_page).second);
            case ReadingPage::Part::WHOLE:
                // In page order each output page holds a single booklet page, so the number is
                // read from the whole page after the switch.
                break;
            }
            return std::to_string(bindorel::testing::shown_page_number(output, file_page));
        };
        QStringList read;
        for (const Spread& spread :
             bindorel::gui::reading_spreads(signature_sheets, right_to_left, order_mode)) {
            read << QString::fromStdString(spread_text(shown(spread.left), shown(spread.right), spread.signature_boundary));
        }
        // Comparing whole lists also catches a missing, extra or misplaced spread.
        QCOMPARE(read, expected_spreads(plan, right_to_left));
    }
};

BINDOREL_GUI_TEST_MAIN(BookletReadingTest)
#include "booklet_reading_test.moc"
