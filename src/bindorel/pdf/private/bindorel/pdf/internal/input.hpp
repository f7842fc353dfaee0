#pragma once

// Opening and measuring input PDFs with QPDF.

#include "bindorel/pdf/internal/quiet_qpdf.hpp"
#include "bindorel/pdf/records.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bindorel::pdf {

// A rectangle [left, bottom, right, top] in points.
struct Box {
    double left;
    double bottom;
    double right;
    double top;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    bool operator==(const Box&) const = default;
};

// Opens the PDF at path, with QPDF's warnings silenced and its recovery of damaged files on.
// Throws NotFoundError("Die Eingabe-PDF wurde nicht gefunden.") unless path names an existing regular
// file (links followed); passes QPDF's own errors for unreadable files; throws
// InvalidValueError("Verschlüsselte PDFs werden nicht unterstützt.") for a file that needs a user
// password (QPDF's error nested as the cause) and InvalidValueError("Die PDF ist geschützt: ihre Rechte
// erlauben kein Drucken.") for one whose permissions forbid printing. A file with only an owner password
// opens with the empty password and passes. use says what the caller reads: the page count alone (its object streams are checked as the page tree
// is walked) or the whole document (every object stream is checked at once).
enum class InputUse { PAGE_COUNT, WHOLE_DOCUMENT };
std::unique_ptr<QPDF> _read_pdf(const Path& path, InputUse use = InputUse::WHOLE_DOCUMENT);

// A rectangle as PDF writes one, an array of four numbers, with its corners put in order; absent for
// anything else.
std::optional<Box> _rectangle(QPDFObjectHandle array);

// The value of key in a page dictionary; for the keys a page inherits (/MediaBox, /CropBox, /Resources,
// /Rotate) the nearest page tree node's when the page has none; null when none has it. As QPDF's
// getAttribute without copying or writing anything, at a fraction of its cost: pages are asked for
// their boxes several times in a run.
QPDFObjectHandle _page_attribute(QPDFObjectHandle page, const std::string& key);

// The first of the page's effective CropBox, TrimBox and MediaBox with positive width and height, the
// first two clipped to the MediaBox when that is usable (an empty intersection does not count);
// /Rotate plays no part. Throws InvalidValueError("Eine PDF-Seite hat kein gültiges Seitenformat.").
Box _visible_box(QPDFPageObjectHelper page);

// Width and height of _visible_box(page).
std::pair<double, double> _page_size(QPDFPageObjectHelper page);

// The page's effective /Rotate (inherited values honoured) as 0, 90, 180 or 270 degrees clockwise:
// any multiple of 90 is reduced, anything else counts as 0, as viewers show it.
int _page_rotation(QPDFPageObjectHelper page);

// What placing a page needs of it: its visible box and its rotation (0 when /Rotate cannot be read).
// Read once per page and run: the inherited entries are looked up along the page tree.
struct PageShape {
    Box visible;
    int rotation = 0;
};
// Throws what _visible_box throws.
PageShape _page_shape(QPDFPageObjectHelper page);

// An input opened and checked as a run needs it, its pages and their shapes.
struct OpenedInput {
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<PageShape> shapes;  // one per page
};

// The one check of an input, for the analysis and for every run alike, so that what the analysis
// passes no run refuses for the same file: _read_pdf for the whole document (every object stream
// guarded), its page tree walked, and a usable format on every page, refused as InvalidValueError("Eine PDF-Seite
// hat kein gültiges Seitenformat. (Seite N)") for the first page N without one. A signature run writes
// all its files from the one document opened here.
OpenedInput _open_input(const Path& path);

// "Eine PDF-Seite hat kein gültiges Seitenformat. (Seite N)", N counted from 1.
std::string _no_page_format_on(std::size_t page_number);

// The number of pages of an open document, as its page tree lists them.
int _count_pages(QPDF& pdf);

}  // namespace bindorel::pdf
