/*
 * Asks the print server how close to the paper's edges a printer can print, and turns the answer
 * into numbers for a booklet sheet. The margins arrive per paper edge in hundredths of a
 * millimetre. Both the shrink factor and the search for ink in the margins first pass them through
 * one conversion to points on the turned sheet, so they agree on the usable area. Only the lookup
 * talks to the server; the rest is plain arithmetic on its result.
 */
#include "bindorel/print/printable_area.hpp"

#include "bindorel/print/print_error.hpp"
#include "bindorel/print/print_jobs.hpp"
#include "bindorel/print/print_server.hpp"
#include "bindorel/print/sheet_adjustment.hpp"

#include <algorithm>
#include <cmath>

namespace bindorel::print {
namespace {

// An inch is 72 points or 2540 hundredths of a millimetre.
constexpr double POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0;

}  // namespace

std::optional<PaperMargins> printer_margins(const std::string& printer, pdf::SheetSize sheet, bool two_sided)
{
    const ServerConnection server;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(server.http(), &dests);
    cups_dest_t* dest = cupsGetDest(printer.c_str(), nullptr, count, dests);
    if (dest == nullptr) {
        cupsFreeDests(count, dests);
        // A "not found" status falls through to the unknown-printer message; other errors and a
        // timeout are reported as the server's failure.
        if (server.timed_out() || (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
                                   cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
            throw PrintError(server.error_text("Der Druckbereich ist unbekannt"));
        }
        throw PrintError("Den Drucker „" + printer + "“ gibt es nicht.");
    }
    // Stays empty when the printer's details or the sheet size cannot be had, which is not an
    // error unless the time ran out.
    std::optional<PaperMargins> margins;
    if (cups_dinfo_t* info = cupsCopyDestInfo(server.http(), dest)) {
        cups_size_t size{};
        // Two-sided: the largest margins the printer declares for the size, since its duplex unit may
        // need more; otherwise the smallest that are not borderless-only.
        const unsigned flags = two_sided ? CUPS_MEDIA_FLAGS_DUPLEX : CUPS_MEDIA_FLAGS_DEFAULT;
        if (cupsGetDestMediaByName(server.http(), dest, info, media_name(sheet).c_str(), flags, &size) != 0) {
            margins = PaperMargins{.bottom = std::max(size.bottom, 0),
                                   .left = std::max(size.left, 0),
                                   .right = std::max(size.right, 0),
                                   .top = std::max(size.top, 0)};
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(count, dests);
    // Checked only after the lists are freed, because the throw would leak them; margins read
    // before a timeout are dropped.
    if (server.timed_out()) {
        throw PrintError(server.error_text("Der Druckbereich ist unbekannt"));
    }
    return margins;
}

// The paper's top and bottom become the sheet's left and right. The larger of each pair counts for
// both edges, so the result holds whichever way round the sheet lies: top 500 and bottom 300 give
// sides of about 14.2 points.
SheetMargins sheet_margins(const PaperMargins& margins)
{
    return SheetMargins{.sides = std::max(margins.top, margins.bottom) * POINTS_PER_HUNDREDTH_MM,
                        .top_and_bottom = std::max(margins.left, margins.right) * POINTS_PER_HUNDREDTH_MM};
}

double fit_scale(const PaperMargins& margins, pdf::SheetSize sheet)
{
    const pdf::SheetDimensions size = pdf::sheet_dimensions(sheet);
    const SheetMargins edges = sheet_margins(margins);
    // The tighter direction decides: 12 points on every edge of 842 by 595 give min(0.971, 0.960)
    // = 0.960. Margins that leave no room would go negative and are clamped to 0.
    const double scale =
        std::min((size.width - 2 * edges.sides) / size.width, (size.height - 2 * edges.top_and_bottom) / size.height);
    return std::clamp(scale, 0.0, 1.0);
}

std::string margins_text(const PaperMargins& margins)
{
    // For example, 423 becomes 42.3 tenths, rounded up to 43, so 4.3 mm.
    const int widest = std::max({margins.bottom, margins.left, margins.right, margins.top});
    // Rounded up to a tenth: the text never promises more room than there is.
    return "Rand bis " + millimetres_text(std::ceil(widest / 10.0) / 10.0);
}

std::vector<int> pages_inked_into_margins(const std::vector<pdf::PageInk>& pages, const PaperMargins& margins)
{
    const SheetMargins edges = sheet_margins(margins);
    std::vector<int> inked;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const pdf::PageInk& page = pages[index];
        if (!page.ink) {
            continue;
        }
        const pdf::PageArea& ink = *page.ink;
        // Ink exactly on the margin line still counts as printable. The indexes returned are
        // 0-based.
        if (ink.left < edges.sides || ink.right > page.width - edges.sides || ink.bottom < edges.top_and_bottom ||
            ink.top > page.height - edges.top_and_bottom) {
            inked.push_back(static_cast<int>(index));
        }
    }
    return inked;
}

}  // namespace bindorel::print
