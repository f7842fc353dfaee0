// Manual two-sided printing on paper: a model of the stack of fronts, handled exactly as the German
// instruction says, fed back for the backs; every paper path must give sheets that read 1…n.

#include "bindorel/pdf/errors.hpp"
#include "bindorel/print/manual_duplex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bindorel::testing {
namespace {

using pdf::OutputMode;
using print::FeedFace;
using print::PaperPath;
using print::StackFace;

struct PathCase {
    std::string name;
    PaperPath path;
};

std::vector<PathCase> every_paper_path()
{
    std::vector<PathCase> cases;
    for (const StackFace face : {StackFace::FACE_DOWN, StackFace::FACE_UP}) {
        for (const FeedFace feed : {FeedFace::FACE_DOWN, FeedFace::FACE_UP}) {
            for (const bool turn_backs : {false, true}) {
                cases.push_back({std::string("out ") + print::to_text(face) + ", tray prints " + print::to_text(feed) +
                                     (turn_backs ? ", same edge first" : ", other edge first"),
                                 PaperPath{.face = face, .turn_backs = turn_backs, .feed = feed}});
            }
        }
    }
    return cases;
}

// What the user does with the stack, read from the instruction's words alone.
struct Handling {
    bool turn_over = false;
    bool printed_up = false;
    bool same_edge_first = false;
};

Handling read_instruction(const std::string& text)
{
    const auto says = [&](const std::string& words) { return text.find(words) != std::string::npos; };
    EXPECT_NE(says("bedruckten Seiten nach oben"), says("bedruckten Seiten nach unten")) << text;
    EXPECT_NE(says("zuerst eingezogen"), says("zuletzt eingezogen")) << text;
    return Handling{.turn_over = says("dreh ihn um"),
                    .printed_up = says("bedruckten Seiten nach oben"),
                    .same_edge_first = says("zuerst eingezogen")};
}

struct Sheet {
    std::vector<int> front;
    std::vector<int> back;
};

// Prints the fronts, lets the stack come out as path says, handles it as the instruction says and
// prints the backs on it. The pages of a side stand as the booklet needs them when positive. Sheets
// read by turning them over their long edge (the small booklet's portrait ones) keep their leading
// edge when turned.
std::vector<Sheet> print_on_paper(int page_count, OutputMode mode, const PaperPath& path, bool over_long_edge = false)
{
    const print::HalfOrder order = print::half_order(page_count, mode, path, over_long_edge);
    const auto side = static_cast<std::size_t>(print::pages_per_side(mode));
    std::vector<Sheet> sheets;
    for (std::size_t at = 0; at < order.fronts.size(); at += side) {
        sheets.push_back({{order.fronts.begin() + at, order.fronts.begin() + at + side}, {}});
    }
    // Each sheet lands on top of the output stack: the last one on top.
    std::vector<std::size_t> stack;
    for (std::size_t i = sheets.size(); i-- > 0;) {
        stack.push_back(i);
    }
    bool printed_down = path.face == StackFace::FACE_DOWN;

    const Handling handling = read_instruction(print::refeed_instructions(path));
    if (handling.turn_over) {
        std::reverse(stack.begin(), stack.end());
        printed_down = !printed_down;
    }
    EXPECT_EQ(!printed_down, handling.printed_up) << "the stack lies as the instruction says";
    const bool tray_prints_down = path.feed == FeedFace::FACE_DOWN;
    if (printed_down == tray_prints_down) {
        ADD_FAILURE() << "the backs would be printed over the fronts";
        return sheets;
    }
    EXPECT_EQ(handling.same_edge_first, path.turn_backs) << "the edge the user saw lead again";

    EXPECT_EQ(order.backs.size() % side, 0u);
    for (std::size_t k = 0; k * side < order.backs.size(); ++k) {
        std::vector<int> printed(order.backs.begin() + k * side, order.backs.begin() + (k + 1) * side);
        if (handling.same_edge_first != over_long_edge) {
            // The printer puts the page's top on the leading edge, which is now the front's bottom as
            // the sheet is read: on the sheet the side stands on its head, its pages swapped.
            std::reverse(printed.begin(), printed.end());
            std::transform(printed.begin(), printed.end(), printed.begin(), [](int page) { return -page; });
        }
        sheets.at(stack.at(k)).back = printed;
    }
    return sheets;
}

TEST(ManualDuplex, EveryPaperPathHandledAsToldReadsOneToN)
{
    for (const PathCase& path_case : every_paper_path()) {
        SCOPED_TRACE(path_case.name);
        for (const OutputMode mode : {OutputMode::SHEETS, OutputMode::ORDER}) {
            for (const int sheet_count : {1, 2, 5}) {
                const int page_count = sheet_count * 2 * print::pages_per_side(mode);
                SCOPED_TRACE((mode == OutputMode::SHEETS ? "sheets, " : "order, ") + std::to_string(page_count));
                std::vector<int> read;
                for (const Sheet& sheet : print_on_paper(page_count, mode, path_case.path)) {
                    read.insert(read.end(), sheet.front.begin(), sheet.front.end());
                    read.insert(read.end(), sheet.back.begin(), sheet.back.end());
                }
                std::vector<int> expected(static_cast<std::size_t>(page_count));
                for (int i = 0; i < page_count; ++i) {
                    expected[static_cast<std::size_t>(i)] = i + 1;
                }
                EXPECT_EQ(read, expected);
            }
        }
    }
}

TEST(ManualDuplex, SheetsTurnedOverTheirLongEdgeReadOneToNOnEveryPaperPath)
{
    for (const PathCase& path_case : every_paper_path()) {
        SCOPED_TRACE(path_case.name);
        std::vector<int> read;
        for (const Sheet& sheet : print_on_paper(6, OutputMode::SHEETS, path_case.path, true)) {
            read.insert(read.end(), sheet.front.begin(), sheet.front.end());
            read.insert(read.end(), sheet.back.begin(), sheet.back.end());
        }
        EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    }
}

TEST(ManualDuplex, TheUsualPathsKeepTheirInstructions)
{
    // The texts of the cassette that prints the side lying down, as the window has always said them.
    EXPECT_EQ(print::refeed_instructions(PaperPath{}),
              "Nimm den Stapel aus der Ablage und dreh ihn um, ohne die Reihenfolge der Blätter zu ändern. Leg ihn "
              "mit den bedruckten Seiten nach oben ins Papierfach, mit der Kante voran, die beim Drucken zuletzt "
              "eingezogen wurde.");
    EXPECT_EQ(print::refeed_instructions(PaperPath{.face = StackFace::FACE_UP, .turn_backs = true}),
              "Nimm den Stapel aus der Ablage, ohne die Reihenfolge der Blätter zu ändern. Leg ihn mit den "
              "bedruckten Seiten nach oben ins Papierfach, mit der Kante voran, die beim Drucken zuerst eingezogen "
              "wurde.");
    EXPECT_EQ(print::half_order(4, OutputMode::SHEETS, PaperPath{}).backs, (std::vector<int>{2, 4}));
}

TEST(ManualDuplex, PaperAnswersReadFromText)
{
    EXPECT_EQ(print::feed_face_from_text("face-down"), FeedFace::FACE_DOWN);
    EXPECT_EQ(print::feed_face_from_text("face-up"), FeedFace::FACE_UP);
    EXPECT_THROW(print::feed_face_from_text("oben"), pdf::InvalidValueError);
    EXPECT_EQ(std::string(print::to_text(FeedFace::FACE_UP)), "face-up");
}

}  // namespace
}  // namespace bindorel::testing
