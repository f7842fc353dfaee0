/*
 * Makes a copy of a PDF with its pages drawn through matrices the caller chooses, and measures
 * where each page of a PDF carries ink. For the copy the source is opened in memory, content and
 * annotation rectangles are changed there by the same matrix, and the outcome is written through
 * StagedFiles. For the ink, the boxes from _ink_boxes are matched to the pages by position and
 * scaled to points. Both routes end failures in _rethrow_worded, with the path of the file that
 * was read.
 */
#include "bindorel/pdf/print_copy.hpp"

#include "bindorel/pdf/internal/failures.hpp"
#include "bindorel/pdf/internal/ink_box.hpp"
#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/internal/input_file.hpp"
#include "bindorel/pdf/internal/job.hpp"
#include "bindorel/pdf/internal/pdf_number.hpp"
#include "bindorel/pdf/internal/quiet_qpdf.hpp"
#include "bindorel/pdf/internal/utf8_path.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>

namespace bindorel::pdf {
namespace {

// The numbers are written exactly and without exponents, which PDF syntax does not know. A matrix
// with an infinite or NaN entry makes _pdf_number throw, and so ends the whole copy.
std::string matrix_text(const PageTransform& m)
{
    return _pdf_number(m.a) + " " + _pdf_number(m.b) + " " + _pdf_number(m.c) + " " + _pdf_number(m.d) + " " +
           _pdf_number(m.e) + " " + _pdf_number(m.f) + " cm\n";
}

// An annotation's rectangle moves with the content it marks; the transforms here only scale and shift,
// so the moved corners still span the rectangle.
void transform_rectangle(QPDFObjectHandle annotation, const PageTransform& m)
{
    QPDFObjectHandle rect = annotation.getKey("/Rect");
    if (!rect.isRectangle()) {
        return;
    }
    const QPDFObjectHandle::Rectangle r = rect.getArrayAsRectangle();
    const auto x = [&m](double px, double py) { return m.a * px + m.c * py + m.e; };
    const auto y = [&m](double px, double py) { return m.b * px + m.d * py + m.f; };
    const double x1 = x(r.llx, r.lly);
    const double y1 = y(r.llx, r.lly);
    const double x2 = x(r.urx, r.ury);
    const double y2 = y(r.urx, r.ury);
    // A negative scale swaps the corners, so they are put in order again: with a = -1 and e = 100,
    // the edges 10 and 30 move to 90 and 70 and are stored as 70 and 90.
    annotation.replaceKey("/Rect", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                       std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))));
}

}  // namespace

void write_transformed_copy(
    const Path& source, const Path& target,
    const std::function<std::optional<PageTransform>(int page, const PageArea& media_box)>& transform)
{
    try {
        QPDF pdf;
        // Has to come before the source is read, so that it already applies during parsing.
        _silence(pdf);
        pdf.processInputSource(_input_file(utf8_text(source)));
        int number = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            const QPDFObjectHandle::Rectangle media = page.getMediaBox().getArrayAsRectangle();
            // The number also rises for pages that get no transform, so it stays the page's
            // position in the document.
            const std::optional<PageTransform> matrix =
                transform(++number, PageArea{media.llx, media.lly, media.urx, media.ury});
            if (!matrix) {
                continue;
            }
            // Put first, and without q/Q around the page's own content: a stray Q in it cannot undo it.
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, matrix_text(*matrix)), true);
            // Annotations are not part of the content stream, so the matrix put in front of it
            // does not reach them; left alone, links and fields would stay where they were.
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            if (annotations.isArray()) {
                for (QPDFObjectHandle annotation : annotations.aitems()) {
                    if (annotation.isDictionary()) {
                        transform_rectangle(annotation, *matrix);
                    }
                }
            }
        }
        StagedFiles staged;
        _write_document(pdf, target, staged, [&pdf](QPDFWriter& writer) {
            // Keeps the copy from declaring a lower PDF version than its source.
            writer.setMinimumPDFVersion(pdf.getPDFVersion(), pdf.getExtensionLevel());
        });
        // Comes after the document is written in full; an exception before this point skips it.
        staged.commit();
    } catch (...) {
        _rethrow_worded(source);
    }
}

std::vector<PageInk> page_ink(const Path& file)
{
    try {
        const std::unique_ptr<QPDF> pdf = _read_pdf(file);
        const std::vector<std::optional<Box>> boxes = _ink_boxes(*pdf);
        std::vector<PageInk> pages;
        std::size_t index = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*pdf).getAllPages()) {
            auto [width, height] = _page_size(page);
            // Asked for as an attribute because /Rotate may be inherited from the page tree and be
            // missing in the page itself.
            QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
            // Odd quarter turns exchange the sides: 90, 270 and -90 give 1, 3 and 1 here, while
            // 180 gives 2 and changes nothing.
            if (rotate.isInteger() && std::abs(rotate.getIntValue() / 90) % 2 == 1) {
                std::swap(width, height);
            }
            PageInk ink{.width = width, .height = height, .ink = std::nullopt};
            // A page without a matching box is still listed with its size, so the result keeps one
            // entry per page.
            if (index < boxes.size() && boxes[index]) {
                const Box& box = *boxes[index];
                // The box holds fractions of the page as shown, so the sides must have been
                // exchanged before: a left edge of 0.1 on a width of 600 is 60 points.
                ink.ink = PageArea{box.left * width, box.bottom * height, box.right * width, box.top * height};
            }
            pages.push_back(ink);
            ++index;
        }
        return pages;
    } catch (...) {
        _rethrow_worded(file);
    }
}

}  // namespace bindorel::pdf
