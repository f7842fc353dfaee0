#include "bindorel/print/manual_duplex.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/safe_file.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdlib>

namespace bindorel::print {
namespace {

void stage_pages(QPDF& source, const std::vector<QPDFPageObjectHelper>& pages, const std::vector<int>& order,
                 const pdf::Path& target, pdf::StagedFiles& staged)
{
    QPDF half;
    pdf::_silence(half);
    half.emptyPDF();
    QPDFPageDocumentHelper half_pages(half);
    for (const int number : order) {
        // A page of another document is copied into this one by addPage.
        half_pages.addPage(pages.at(static_cast<std::size_t>(std::abs(number) - 1)), false);
        if (number < 0) {
            half_pages.getAllPages().back().rotatePage(180, true);
        }
    }
    pdf::_write_document(half, target, staged, [&source](QPDFWriter& writer) {
        writer.setMinimumPDFVersion(source.getPDFVersion(), source.getExtensionLevel());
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
    if (path.face == StackFace::FACE_UP) {
        std::reverse(backs.begin(), backs.end());
    }
    for (const auto& back : backs) {
        order.backs.insert(order.backs.end(), back.begin(), back.end());
    }
    return order;
}

void stage_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves, pdf::StagedFiles& staged)
{
    try {
        QPDF source;
        // A damaged input's streams come along into the booklet as they are stored; its warnings are
        // the library's, not the user's.
        pdf::_silence(source);
        source.processFile(file.string().c_str());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
        const HalfOrder order = half_order(static_cast<int>(pages.size()), mode, path);
        stage_pages(source, pages, order.fronts, halves.fronts, staged);
        stage_pages(source, pages, order.backs, halves.backs, staged);
    } catch (...) {
        pdf::_rethrow_worded(file);
    }
}

void write_duplex_halves(const pdf::Path& file, pdf::OutputMode mode, const PaperPath& path,
                         const DuplexHalves& halves)
{
    pdf::StagedFiles staged;
    stage_duplex_halves(file, mode, path, halves, staged);
    commit_duplex_halves(staged);
}

void commit_duplex_halves(pdf::StagedFiles& staged)
{
    try {
        staged.commit();
    } catch (...) {
        // Only the file system fails here; the path that is passed tells a PDF from none.
        pdf::_rethrow_worded(pdf::Path());
    }
}

}  // namespace bindorel::print
