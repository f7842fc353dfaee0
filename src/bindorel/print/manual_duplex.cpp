#include "bindorel/print/manual_duplex.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/safe_file.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdlib>

namespace bindorel::print {
namespace {

void write_pages(const std::vector<QPDFPageObjectHelper>& pages, const std::vector<int>& order,
                 const pdf::Path& target)
{
    QPDF half;
    half.emptyPDF();
    QPDFPageDocumentHelper half_pages(half);
    for (const int number : order) {
        // A page of another document is copied into this one by addPage.
        half_pages.addPage(pages.at(static_cast<std::size_t>(std::abs(number) - 1)), false);
        if (number < 0) {
            half_pages.getAllPages().back().rotatePage(180, true);
        }
    }
    pdf::write_file_atomically(target, [&](std::FILE* file) {
        // QPDFWriter keeps the pointer to its description, so the name must outlive it.
        const std::string name = target.string();
        QPDFWriter writer(half, name.c_str(), file, false);
        writer.setDeterministicID(true);
        writer.write();
    });
}

}  // namespace

const char* to_text(StackFace face)
{
    return face == StackFace::FACE_DOWN ? "face-down" : "face-up";
}

StackFace stack_face_from_text(const std::string& text)
{
    if (text == "face-down") {
        return StackFace::FACE_DOWN;
    }
    if (text == "face-up") {
        return StackFace::FACE_UP;
    }
    throw pdf::InvalidValueError("Unbekannte Ablage: „" + text + "“ (face-down oder face-up).");
}

const char* to_text(FeedFace face)
{
    return face == FeedFace::FACE_DOWN ? "face-down" : "face-up";
}

FeedFace feed_face_from_text(const std::string& text)
{
    if (text == "face-down") {
        return FeedFace::FACE_DOWN;
    }
    if (text == "face-up") {
        return FeedFace::FACE_UP;
    }
    throw pdf::InvalidValueError("Unbekannter Einzug: „" + text + "“ (face-down oder face-up).");
}

bool turns_stack_over(const PaperPath& path)
{
    // The printed sides must face away from the side the tray prints.
    return (path.face == StackFace::FACE_DOWN) == (path.feed == FeedFace::FACE_DOWN);
}

std::string refeed_instructions(const PaperPath& path)
{
    const std::string take = turns_stack_over(path)
                                 ? "Nimm den Stapel aus der Ablage und dreh ihn um, ohne die Reihenfolge der Blätter "
                                   "zu ändern."
                                 : "Nimm den Stapel aus der Ablage, ohne die Reihenfolge der Blätter zu ändern.";
    const std::string printed_side = path.feed == FeedFace::FACE_DOWN ? "oben" : "unten";
    const std::string edge = path.turn_backs ? "zuerst" : "zuletzt";
    return take + " Leg ihn mit den bedruckten Seiten nach " + printed_side +
           " ins Papierfach, mit der Kante voran, die beim Drucken " + edge + " eingezogen wurde.";
}

std::string split_duplex_hint(const PaperPath& path)
{
    return "einseitig: je Lage zuerst die Vorderseiten (…-vorderseiten.pdf) drucken. " + refeed_instructions(path) +
           " Dann die Rückseiten (…-rueckseiten.pdf) drucken.";
}

DuplexHalves duplex_half_names(const pdf::Path& file, const pdf::Path& folder)
{
    const std::string stem = file.stem().string();
    return DuplexHalves{.fronts = folder / (stem + "-vorderseiten.pdf"), .backs = folder / (stem + "-rueckseiten.pdf")};
}

int pages_per_side(pdf::OutputMode mode)
{
    return mode == pdf::OutputMode::SHEETS ? 1 : 2;
}

HalfOrder half_order(int page_count, pdf::OutputMode mode, const PaperPath& path)
{
    const int side = pages_per_side(mode);
    HalfOrder order;
    std::vector<std::vector<int>> backs;
    for (int first = 1; first <= page_count; first += 2 * side) {
        std::vector<int> back;
        for (int i = 0; i < side; ++i) {
            order.fronts.push_back(first + i);
            if (first + side + i <= page_count) {
                back.push_back(first + side + i);
            }
        }
        if (path.turn_backs) {
            std::reverse(back.begin(), back.end());
            std::transform(back.begin(), back.end(), back.begin(), [](int number) { return -number; });
        }
        backs.push_back(std::move(back));
    }
    if (!turns_stack_over(path)) {
        std::reverse(backs.begin(), backs.end());
    }
    for (const auto& back : backs) {
        order.backs.insert(order.backs.end(), back.begin(), back.end());
    }
    return order;
}

void write_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves)
{
    QPDF source;
    source.processFile(file.string().c_str());
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
    const HalfOrder order = half_order(static_cast<int>(pages.size()), mode, path);
    write_pages(pages, order.fronts, halves.fronts);
    write_pages(pages, order.backs, halves.backs);
}

}  // namespace bindorel::print
