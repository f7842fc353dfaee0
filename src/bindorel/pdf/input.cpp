#include "bindorel/pdf/analysis.hpp"
#include "bindorel/pdf/document.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/plan.hpp"
#include "bindorel/pdf/utf8_path.hpp"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>

#include <cmath>
#include <exception>
#include <string>
#include <system_error>

namespace bindorel::pdf {
namespace {

constexpr const char* NOT_FOUND = "Die Eingabe-PDF wurde nicht gefunden.";
constexpr const char* ENCRYPTED = "Verschlüsselte PDFs werden nicht unterstützt.";
constexpr const char* NO_PAGE_FORMAT = "Eine PDF-Seite hat kein gültiges Seitenformat.";

bool is_usable(QPDFObjectHandle box, Box& result)
{
    if (!box.isRectangle()) {
        return false;
    }
    const QPDFObjectHandle::Rectangle corners = box.getArrayAsRectangle();
    result = Box{corners.llx, corners.lly, corners.urx, corners.ury};
    const double width = result.width();
    const double height = result.height();
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

}  // namespace

void _silence(QPDF& pdf)
{
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf.setLogger(logger);
    pdf.setSuppressWarnings(true);
}

std::unique_ptr<QPDF> _read_pdf(const Path& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        throw NotFoundError(NOT_FOUND);
    }

    auto pdf = std::make_unique<QPDF>();
    _silence(*pdf);
    try {
        // The empty password opens files that only have an owner password.
        pdf->processFile(utf8_text(path).c_str(), "");
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password) {
            std::throw_with_nested(InvalidValueError(ENCRYPTED));
        }
        throw;
    }
    // Opened with the empty password: its owner still counts it as locked when it may not be printed.
    if (pdf->isEncrypted() && !pdf->allowPrintLowRes()) {
        throw InvalidValueError(ENCRYPTED);
    }
    return pdf;
}

Box _visible_box(QPDFPageObjectHelper page)
{
    // Effective boxes, looked up without writing inherited or default values into the page.
    Box box{};
    if (is_usable(page.getCropBox(false, false), box) || is_usable(page.getTrimBox(false, false), box) ||
        is_usable(page.getMediaBox(false), box)) {
        return box;
    }
    throw InvalidValueError(NO_PAGE_FORMAT);
}

std::pair<double, double> _page_size(QPDFPageObjectHelper page)
{
    const Box box = _visible_box(page);
    return {box.width(), box.height()};
}

int _count_pages(QPDF& pdf)
{
    // Every page is an object of its own and QPDF numbers objects with int, so the count fits.
    return static_cast<int>(pdf.getAllPages().size());
}

BookletResult _plan_for_page_count(int page_count, OutputMode mode, std::optional<int> sheets_per_signature)
{
    return _summarize_result(mode, sheets_per_signature,
                             _build_signature_infos(page_count, mode, sheets_per_signature));
}

BookletResult analyze_pdf(const Path& input_pdf, OutputMode mode, std::optional<int> sheets_per_signature)
{
    const std::optional<int> normalized = _normalize_sheets_per_signature(sheets_per_signature);
    const std::unique_ptr<QPDF> document = _read_pdf(input_pdf);
    return _plan_for_page_count(_count_pages(*document), mode, normalized);
}

BookletResult analyze_pdf(const Path& input_pdf, std::string_view mode, std::optional<int> sheets_per_signature)
{
    return analyze_pdf(input_pdf, output_mode_from_text(mode), sheets_per_signature);
}

}  // namespace bindorel::pdf
